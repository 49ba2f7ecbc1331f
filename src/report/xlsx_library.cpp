/*
 * Binds libxlsxwriter at run time and hands out its functions as a table of pointers. The first
 * call to xlsx_library() opens the library and looks up each name; later calls reuse that result,
 * whether it is a full table or a recorded problem.
 */
#include "report/xlsx_library.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "report/report_model.h"

namespace report {

namespace {

// The outcome of the one attempt. While problem is not empty, lib may hold null pointers and must
// not be handed out.
struct Loaded {
    XlsxLibrary lib;
    std::string problem;  // empty once opened
};

// F is deduced from the table member, so the cast follows the member's declared type. Nothing
// checks that the name and the member belong together.
template <class F>
bool find(void* handle, const char* name, F& into) {
    into = reinterpret_cast<F>(dlsym(handle, name));
    return into != nullptr;
}

Loaded open_library() {
    Loaded out;
    // Kept loaded to the end of the process once opened.
    void* handle = dlopen("libxlsxwriter.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        out.problem = std::string("表格库无法载入：") + (why ? why : "libxlsxwriter.so.4");
        return out;
    }
    XlsxLibrary& x = out.lib;
    // The chain stops at the first missing name and leaves the later pointers unset, so one
    // failure rejects the whole table.
    const bool all =
        find(handle, "workbook_new_opt", x.workbook_new_opt) &&
        find(handle, "workbook_add_worksheet", x.workbook_add_worksheet) &&
        find(handle, "workbook_add_format", x.workbook_add_format) &&
        find(handle, "workbook_close", x.workbook_close) && find(handle, "lxw_workbook_free", x.lxw_workbook_free) &&
        find(handle, "lxw_strerror", x.lxw_strerror) && find(handle, "format_set_align", x.format_set_align) &&
        find(handle, "format_set_bg_color", x.format_set_bg_color) &&
        find(handle, "format_set_border", x.format_set_border) &&
        find(handle, "format_set_fg_color", x.format_set_fg_color) &&
        find(handle, "format_set_num_format", x.format_set_num_format) &&
        find(handle, "format_set_pattern", x.format_set_pattern) &&
        find(handle, "format_set_text_wrap", x.format_set_text_wrap) &&
        find(handle, "worksheet_activate", x.worksheet_activate) &&
        find(handle, "worksheet_autofilter", x.worksheet_autofilter) &&
        find(handle, "worksheet_set_column", x.worksheet_set_column) &&
        find(handle, "worksheet_set_row", x.worksheet_set_row) &&
        find(handle, "worksheet_set_tab_color", x.worksheet_set_tab_color) &&
        find(handle, "worksheet_write_blank", x.worksheet_write_blank) &&
        find(handle, "worksheet_write_boolean", x.worksheet_write_boolean) &&
        find(handle, "worksheet_write_comment_opt", x.worksheet_write_comment_opt) &&
        find(handle, "worksheet_write_datetime", x.worksheet_write_datetime) &&
        find(handle, "worksheet_write_number", x.worksheet_write_number) &&
        find(handle, "worksheet_write_string", x.worksheet_write_string);
    if (!all) out.problem = "表格库缺少所需的函数";
    return out;
}

}  // namespace

// The problem is stored rather than thrown inside the initialiser, because a static whose
// initialiser throws is tried again on the next call. As it is, each call after a failure throws
// the same message.
const XlsxLibrary& xlsx_library() {
    static const Loaded loaded = open_library();  // once, whichever thread asks first
    if (!loaded.problem.empty()) throw ExportError(loaded.problem);
    return loaded.lib;
}

}  // namespace report
