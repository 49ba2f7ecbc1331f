"""Times CPython's C-accelerated pickle and json on the benchmark's files, for side-by-side ratios."""
import json
import os
import pickle
import sys
import time


def best(fn, runs=7):
    times = []
    for _ in range(runs):
        t0 = time.perf_counter()
        fn()
        times.append(time.perf_counter() - t0)
    return min(times) * 1000.0


def main():
    tasks_path, records_path, scratch = sys.argv[1:4]

    def load_tasks():
        with open(tasks_path, "rb") as f:
            return pickle.load(f)

    def load_records():
        with open(records_path, "r") as f:
            return json.load(f)

    tasks = load_tasks()
    records = load_records()

    def save_tasks():
        with open(os.path.join(scratch, "py_tasks.t"), "wb") as f:
            pickle.dump(tasks, f, protocol=5)

    def save_records():
        with open(os.path.join(scratch, "py_record.json"), "w") as f:
            json.dump(records, f)

    print(json.dumps({
        "tasks_load": best(load_tasks), "tasks_save": best(save_tasks),
        "records_load": best(load_records, 5), "records_save": best(save_records, 5),
    }))


main()
