// Record layouts, fixed texts and process-wide values shared by every part of the program.
#pragma once

#include <array>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

#include "core/value.h"

#ifndef ORVANTA_SERVICE_URL
#define ORVANTA_SERVICE_URL "https://lanhe.example.com/"
#endif

namespace core {

// ---- TaskRecord slots (a task is a positional list; address it only through these)
inline constexpr size_t C_TASK_NAME = 0;
inline constexpr size_t C_TASK_STATUS = 1;
inline constexpr size_t C_IMPORTANCE = 2;
inline constexpr size_t C_URGENCY = 3;
inline constexpr size_t C_PROGRESS = 4;
inline constexpr size_t C_ACTION_NOTE = 5;
inline constexpr size_t C_SHOW_HIDE = 6;
inline constexpr size_t C_PLAN_START = 7;
inline constexpr size_t C_PLAN_END = 8;
inline constexpr size_t C_RISK = 9;
inline constexpr size_t C_MUST_TODAY = 10;
inline constexpr size_t C_CATEGORY = 11;
inline constexpr size_t C_UUID = 12;
inline constexpr size_t C_UPDATED_TIME = 13;
inline constexpr size_t C_ACTUAL_END = 14;
inline constexpr size_t C_SPONSER = 15;
inline constexpr size_t C_PENDING_TO = 16;
inline constexpr size_t C_AUTO_PROGRESS = 17;
inline constexpr size_t C_CREATE_TIME = 18;
inline constexpr size_t C_INTEREST = 19;
inline constexpr size_t C_TASK_SLOTS = 20;

// ---- FocusRecord slots
inline constexpr size_t C_T_START = 0;
inline constexpr size_t C_T_END = 1;
inline constexpr size_t C_T_DURATION = 2;
inline constexpr size_t C_T_TASK_UUID = 3;
inline constexpr size_t C_T_PLAN_DURATION = 4;
inline constexpr size_t C_T_NOTE = 5;
inline constexpr size_t C_T_ID = 6;
inline constexpr size_t C_T_SLOTS = 7;

// ---- Version and service pages
inline constexpr std::string_view C_VERSION = "1.8.10.0825";
inline constexpr std::string_view C_URL = ORVANTA_SERVICE_URL;
inline const std::string C_URL_LOGIN = std::string(C_URL) + "check_sign_in.html";
inline const std::string C_URL_R_TASKS = std::string(C_URL) + "get_task_list.html";
inline const std::string C_URL_W_TASKS = std::string(C_URL) + "put_task_list.html";
inline const std::string C_URL_NEW_VERSION = std::string(C_URL) + "check_update.html";
inline constexpr int C_LONG_TIMEOUT = 7;

// ---- Colours
inline constexpr std::string_view C_RED = "#FF6060";
inline constexpr std::string_view C_PINK = "#FFD0D0";
inline constexpr std::string_view C_DARK_RED = "#AA0000";
inline constexpr std::string_view C_GREEN = "#387723";

// ---- Task status words
inline constexpr std::string_view C_STATUS_TODO = "待处理";
inline constexpr std::string_view C_STATUS_ON_HOLD = "暂搁置";
inline constexpr std::string_view C_STATUS_DONE = "已完成";
inline constexpr std::string_view C_STATUS_CANCELLED = "已取消";
inline constexpr std::string_view C_STATUS_DELETED = "删除";

// ---- Symbols and fixed lists
// The three button symbols depend on the system version; set once by initialize().
extern std::string C_SYMBOL_SETUP;
extern std::string C_SYMBOL_TOMATO;
extern std::string C_SYMBOL_CLOCK;
inline constexpr std::string_view C_SYMBOL_OPEN_ITEM = "【】";
inline constexpr std::string_view C_SYMBOL_DONE_ITEM = "【✔】";
inline constexpr std::array<std::string_view, 4> C_URGENT_IMPORTANT_LIST = {"重要且紧急", "重要不紧急",
                                                                          "紧急不重要", "不重要不急"};
inline constexpr std::array<std::string_view, 3> C_RISK_LEVEL_LIST = {"低风险", "中风险", "高风险"};
inline constexpr std::string_view C_FILTER_ALL = "<-全部->";
inline constexpr std::array<std::string_view, 6> C_SAMPLE_UUIDS = {
    "d2d67ab9-7996-40f8-af50-44f41e0ed27a", "91255dc3-9479-414c-9556-8e0b0ab25018",
    "f3d8196f-70b3-4524-b996-86b066fe5c3b", "29ad7e72-57b2-4cd0-aac0-af3efcb268af",
    "29bc24f4-0bb7-4c3a-a70b-6a068c613ac9", "10a4a8ff-9ca5-44f8-ac9e-5b18b4cd0e3d"};

inline constexpr std::string_view C_TITLE = "岚禾•时光 时间管理软件";

// ---- Process-wide values
// Request headers sent to the web service: {"User-Agent": "Kelvarin_" + C_VERSION}.
const Dict& headers();

// Hand-over map between the sync worker and the user-interface thread; every access holds
// share_lock.
extern Value thread_shared_dict;
extern std::mutex share_lock;

// Sets the version-dependent symbols and the working folder (the folder of the running
// executable). Runs once, first thing in main, before any window exists.
void initialize();

// Chooses the symbols from the system version, major * 10 + minor greater than 61 giving the
// emoji symbols.
void set_symbols_for_version(int major, int minor);

}  // namespace core
