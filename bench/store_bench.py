"""CPython 3.11's C-accelerated pickle and json on the benchmark's files, for side-by-side ratios.

  store_bench.py rewrite TASKS RECORDS   loads both files and writes them again, so that the files
                                         timed are the ones CPython wrote
  store_bench.py serve TASKS RECORDS SCRATCH
                                         says "ready VERSION", then answers each line read
                                         ("tasks_load", "records_load", "tasks_save",
                                         "records_save") with the wall and CPU milliseconds one
                                         run took, so the caller can time both sides pair by pair
"""
import json
import os
import pickle
import platform
import sys
import time


def load_tasks(path):
    with open(path, "rb") as f:
        return pickle.load(f)


def load_records(path):
    with open(path, "r") as f:
        return json.load(f)


def rewrite(tasks_path, records_path):
    tasks = load_tasks(tasks_path)
    records = load_records(records_path)
    with open(tasks_path, "wb") as f:
        pickle.dump(tasks, f, protocol=5)
    with open(records_path, "w") as f:
        json.dump(records, f)


def serve(tasks_path, records_path, scratch):
    tasks = load_tasks(tasks_path)
    records = load_records(records_path)

    def save_tasks():
        with open(os.path.join(scratch, "py_tasks.t"), "wb") as f:
            pickle.dump(tasks, f, protocol=5)

    def save_records():
        with open(os.path.join(scratch, "py_record.json"), "w") as f:
            json.dump(records, f)

    runs = {
        "tasks_load": lambda: load_tasks(tasks_path),
        "records_load": lambda: load_records(records_path),
        "tasks_save": save_tasks,
        "records_save": save_records,
    }
    print("ready", platform.python_version(), flush=True)
    for line in sys.stdin:
        fn = runs.get(line.strip())
        if fn is None:
            print("unknown", flush=True)
            continue
        c0, t0 = time.process_time(), time.perf_counter()
        result = fn()
        elapsed, cpu = time.perf_counter() - t0, time.process_time() - c0
        del result  # freeing the loaded value is not part of the load
        print("%.4f %.4f" % (elapsed * 1000.0, cpu * 1000.0), flush=True)


def main():
    mode = sys.argv[1]
    if mode == "rewrite":
        rewrite(*sys.argv[2:4])
    elif mode == "serve":
        serve(*sys.argv[2:5])
    else:
        sys.exit("unknown mode " + mode)


main()
