"""Writes the same report workbook with openpyxl and times it, for the export benchmark's ratio.

Usage: report_bench.py TASKS_T RECORD_JSON OUT_XLSX; says "ready VERSION", then answers each line
"export" read with the wall and CPU milliseconds of one export, so the caller can time both sides
pair by pair.
The workbook holds what ours holds: both sheets, the same cells, formats, fills, borders,
alignment, widths, row heights, filter, comment and active sheet.
"""
import datetime
import json
import pickle
import platform
import re
import sys
import time

from openpyxl import Workbook
from openpyxl.comments import Comment
from openpyxl.styles import Alignment, Border, PatternFill, Side

C_TASK_NAME, C_TASK_STATUS, C_IMPORTANCE, C_URGENCY, C_PROGRESS, C_ACTION_NOTE, C_SHOW_HIDE = range(7)
C_PLAN_START, C_PLAN_END, C_RISK, C_MUST_TODAY, C_CATEGORY, C_UUID, C_UPDATED_TIME = range(7, 14)
C_ACTUAL_END, C_SPONSER, C_PENDING_TO, C_AUTO_PROGRESS, C_CREATE_TIME = range(14, 19)
C_T_START, C_T_END, C_T_DURATION, C_T_TASK_UUID, C_T_PLAN_DURATION, C_T_NOTE = range(6)

ILLEGAL = re.compile(r"[\000-\010]|[\013-\014]|[\016-\037]")


def to_int(x):
    if isinstance(x, int):
        return x
    return int(x) if x.isdigit() else 0


def clean(value):
    return ILLEGAL.sub("", value[:32767])


def fill(colour):
    return PatternFill(start_color=colour, end_color=colour, fill_type="solid")


def text_date(value):
    if not value:
        return None
    return datetime.datetime.strptime(value, "%Y-%m-%dT%H:%M:%S")


def export(tasks, tomatos, path):
    header_fill = fill("909090")
    side = Side(style="thin")
    thin_border = Border(left=side, right=side, top=side, bottom=side)
    top = Alignment(vertical="top")
    wrap = Alignment(wrap_text=True, vertical="top")
    risk_fills = [fill("50FF50"), fill("FFFF50"), fill("FF5050")]

    wb = Workbook()
    ws = wb.active
    ws.title = "Tasks"
    ws.column_dimensions["B"].width = 30
    ws.column_dimensions["I"].width = 60
    headers = ["任务类别", "任务名", "需求人", "重要度", "状态(颜色为风险程度）", "紧急度", "计划开始", "进度",
               "行动注解、日志", "计划完成", "实际完成", "更新时间", "创建时间"]
    for col, h in enumerate(headers, 1):
        ws.cell(row=1, column=col, value=h).fill = header_fill
    r = 2
    for t in tasks:
        if t[C_TASK_STATUS] == "删除" or t[C_SHOW_HIDE] == "hide":
            continue
        values = [t[C_CATEGORY], t[C_TASK_NAME], t[C_SPONSER], to_int(t[C_IMPORTANCE]), t[C_TASK_STATUS],
                  to_int(t[C_URGENCY]), text_date(t[C_PLAN_START]), to_int(t[C_PROGRESS]), None,
                  text_date(t[C_PLAN_END]), text_date(t[C_ACTUAL_END]),
                  datetime.datetime.fromtimestamp(t[C_UPDATED_TIME])]
        for col, v in enumerate(values, 1):
            ws.cell(row=r, column=col, value=v)
        try:
            ws.cell(row=r, column=9, value=t[C_ACTION_NOTE])
        except Exception:
            ws.cell(row=r, column=9, value=clean(t[C_ACTION_NOTE]))
        if t[C_CREATE_TIME] != "":
            ws.cell(row=r, column=13, value=datetime.datetime.fromtimestamp(t[C_CREATE_TIME])).number_format = "m/d;@"
        for col in (7, 10, 11, 12):
            ws.cell(row=r, column=col).number_format = "m/d;@"
        risk = to_int(t[C_RISK])
        ws.cell(row=r, column=5).fill = risk_fills[2 if risk >= 9 else 1 if risk >= 5 else 0]
        for col in range(1, 14):
            cell = ws.cell(row=r, column=col)
            cell.border = thin_border
            cell.alignment = wrap if col in (2, 9) else top
        if len(t[C_ACTION_NOTE].split("\n")) > 8:
            ws.row_dimensions[r].height = 120
        r += 1
    ws.auto_filter.ref = "A:M"
    ws.sheet_properties.tabColor = "9090FF"

    cat_dict = {t[C_UUID]: t[C_CATEGORY] for t in tasks}
    ws2 = wb.create_sheet("Time Records")
    ws2.sheet_properties.tabColor = "FF9090"
    for col, h in enumerate(["日期", "开始时间", "结束时间", "分钟数", "专注事项", "进展记录", "类别"], 1):
        ws2.cell(row=1, column=col, value=h).fill = header_fill
    for col, w in (("B", 10), ("C", 10), ("E", 55), ("F", 55)):
        ws2.column_dimensions[col].width = w
    ws2["D1"].comment = Comment("标红代表专注时长达到初定时长", "")
    day_fill, plan_fill = fill("e0e0e0"), fill("ffd0d0")
    days = set()
    r = 2
    for rec in reversed(tomatos[-200:]):
        start = datetime.datetime.fromtimestamp(rec[C_T_START])
        days.add(start.date())
        if len(days) % 2 == 0:
            for col in range(1, 6):
                ws2.cell(row=r, column=col).fill = day_fill
        ws2.cell(row=r, column=1, value=start.date()).number_format = "mm/dd;@"
        ws2.cell(row=r, column=2, value=start).number_format = "hh:mm;@"
        ws2.cell(row=r, column=3, value=datetime.datetime.fromtimestamp(rec[C_T_END])).number_format = "hh:mm;@"
        ws2.cell(row=r, column=4, value=int(rec[C_T_END] - rec[C_T_START]) / 60)
        if rec[C_T_END] - rec[C_T_START] >= int(rec[C_T_PLAN_DURATION]):
            ws2.cell(row=r, column=4).fill = plan_fill
        items = rec[C_T_TASK_UUID]
        if items:
            ws2.cell(row=r, column=7, value=cat_dict.get(items[0][1], ""))
            ws2.cell(row=r, column=5, value=",".join(i[0] for i in items))
        if not isinstance(rec[C_T_NOTE], int):
            try:
                ws2.cell(row=r, column=6, value=rec[C_T_NOTE])
            except Exception:
                ws2.cell(row=r, column=6, value=clean(rec[C_T_NOTE]))
        r += 1
    wb.active = 1
    wb.save(path)


def main():
    tasks_path, records_path, out = sys.argv[1:4]
    with open(tasks_path, "rb") as f:
        tasks = pickle.load(f)
    with open(records_path, "r") as f:
        tomatos = json.load(f)
    print("ready", platform.python_version(), flush=True)
    for line in sys.stdin:
        if line.strip() != "export":
            print("unknown", flush=True)
            continue
        c0, t0 = time.process_time(), time.perf_counter()
        export(tasks, tomatos, out)
        elapsed, cpu = time.perf_counter() - t0, time.process_time() - c0
        print("%.4f %.4f" % (elapsed * 1000.0, cpu * 1000.0), flush=True)


main()
