#!/usr/bin/env python3
"""Writes the pickle test fixtures with CPython's own pickler, the reference for our codec.

Run from anywhere: python3 tests/core/data/pickle/make_fixtures.py
The outputs are checked in, so the tests need no python3. Each value here has a twin built in
tests/core/pickle_test.cpp; keep the two in step. Texts that must be distinct objects are built at
run time (literals equal within one code object are one object, and pickle would share them).
"""
import os
import pickle
import warnings

warnings.filterwarnings("ignore", category=DeprecationWarning)  # the "\\q" escape is on purpose

HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def p5(name, value):
    write(name + ".p5.pkl", pickle.dumps(value, protocol=5))


def fresh(s):
    """A new text object equal to s (never shared with another literal)."""
    return "".join(list(s))


# ---- byte vectors of the Part, and the batch, text-size and frame boundaries
p5("settings86", {fresh("tomato_length"): 25, fresh("mute"): False,
                  fresh("start_work_time"): (9, 0, 0), fresh("local_folders"): {}})
for n in (25, 300, 65536, -1, 2147483648):
    p5("int_" + str(n).replace("-", "m"), n)
p5("float_3_25", 3.25)
p5("empty_list", [])
p5("empty_map", {})
for n in (1000, 1001):
    p5("list_%d" % n, list(range(n)))
    p5("map_%d" % n, {"k%d" % i: i for i in range(n)})
p5("map_2000", {"k%d" % i: i for i in range(2000)})
for n in (255, 256, 65535, 65536):
    p5("text_%d" % n, "a" * n)
p5("text_cjk_255", "时" * 85)
p5("text_cjk_258", "时" * 86)
# A big text in the middle of a list: the open frame is closed, the text stands unframed, and its
# MEMOIZE opens the next frame.
p5("list_big_text", [fresh("before"), "b" * 70000, fresh("after"), 7])
p5("list_big_text_last", [1, "c" * 65536])
# Many rows: the payload is cut into frames of slightly more than 64 KiB at value starts.
p5("frames_rows", [["row %d " % i + "z" * 100, i, "", None] for i in range(3000)])
p5("frames_ints", list(range(70000)))

# ---- sharing through the memo
shared = [1, 2]
many = ["t%d" % i for i in range(300)]
p5("memo_shared", [shared, shared, "", "", fresh("q"), fresh("q"), {"": ""}, many, many[0], many[299]])

# ---- kinds
p5("tuples", [(), (1,), (1, 2), (1, 2, 3), (1, 2, 3, 4), ((),), (fresh("x"), [])])
BIGS = [2**63 - 1, -2**63, 2**63, -2**63 - 1, 2**64, 2**100, -2**100, 2**2039, -(2**2039), 2**2040 - 1,
        -(2**2040), 127, 128, -128, -129, 255, 256, 65535, 65536, -32768, 2**31 - 1, -2**31, 2**31,
        -2**31 - 1, 0, 2**32, -2**40]
p5("ints", BIGS)
FLOATS = [0.0, -0.0, 1.5, -2.25e300, float("inf"), float("-inf"), 5e-324, 1e16, 0.1, float("nan")]
p5("floats", FLOATS)


def mixed():
    """A value with every kind the files hold, for the protocol 0 to 4 files."""
    return [
        [fresh("任务 一"), fresh("待处理"), fresh("5"), "", None, True, False, 1700000000, 3.25,
         fresh("a\\b\nc\r\x1a\x00"), fresh("é"), fresh("🍅 tomato"), fresh("\ud800 lone"), 2**70, -2**65,
         -7, 255, 256, 65536, -1.5e-7],
        {fresh("tomato_length"): 40, fresh("start_work_time"): (9, 30, 0), fresh("empty"): (),
         fresh("one"): (fresh("x"),), fresh("four"): (1, 2, 3, 4),
         fresh("local_folders"): {fresh("工作"): fresh("/home/u/工作")}},
        [],
        {},
    ]


MIXED = mixed()
for proto in range(0, 6):
    write("mixed.p%d.pkl" % proto, pickle.dumps(MIXED, protocol=proto))

# ---- hand-made files, normalised by CPython itself: NAME.in.pkl loads as NAME.p5.pkl does
CRAFTED = {
    # A list memoized at creation, pushed into the outer list, and filled afterwards.
    "filled_later": b"\x80\x05]\x94]\x94a\x68\x01(K\x01K\x02e0.",
    # The same with a map.
    "filled_later_map": b"\x80\x05]\x94}\x94a\x68\x01\x8c\x01k\x94K\x05s0.",
    # Protocol 0 forms: INT booleans and signs, LONG with and without L, FLOAT forms, PUT/GET.
    "text_lines": b"(I00\nI01\nI+1\nI-0\nI0\nI-5\nI99999999999999999999\nL12L\nL-3\nL0L\n"
                  b"F1.5\nF-inf\nFnan\nF1e-400\nF2.5e+20\nV\\u00e9\\U0001f345\\x\xe9\\\n"
                  b"p7\n0g7\ng7\nl.",
    # Python 2 byte strings, as ASCII texts.
    "py2_strings": b"(S'abc'\nS\"q'q\"\nS'\\x41\\101\\n\\t\\\\\\'\\q'\nT\x03\x00\x00\x00defU\x02ghU\x00l.",
    # Stack opcodes: DUP, POP of a value and of a mark, POP_MARK, DICT, LIST, TUPLE.
    "stack_ops": b"(K\x01K\x022K\x030(K\x09K\x0a1(0(X\x01\x00\x00\x00aK\x01X\x01\x00\x00\x00bK\x02d"
                 b"(tl.",
    # A later value for a key replaces the earlier one; the key keeps its first place.
    "dup_keys": b"\x80\x05}\x94(\x8c\x01a\x94K\x01\x8c\x01b\x94K\x02\x8c\x01a\x94K\x03u.",
    # Equal texts read separately: one-character ones are single instances in CPython.
    "one_char_texts": b"\x80\x05(\x8c\x01a\x8c\x01a\x8c\x02\xc3\xa9\x8c\x02\xc3\xa9\x8c\x00\x8c\x00"
                      b"\x8c\x03\xe6\x97\xb6\x8c\x03\xe6\x97\xb6l.",
    # MEMOIZE stores at the count of memo entries, not after the highest index (gap at 1).
    "memo_gaps": b"\x80\x05(K\x0aq\x05K\x0b\x94K\x0c\x94h\x05h\x01h\x02l.",
    # PROTO may be absent or repeated; bytes after STOP are not read.
    "no_proto": b"K\x07.",
    "proto_twice": b"\x80\x02\x80\x05K\x07.garbage",
    # A tuple holding the list that holds it, as CPython writes it (POP, memo fetch).
    "tuple_via_list_like": b"\x80\x05]\x94(K\x01K\x02\x86\x94h\x01e.",
    # An APPENDS or SETITEMS with nothing between MARK and it does nothing, whatever the target.
    "empty_batches": b"\x80\x05}\x94(u](e).",
    # Surrogates: UTF-8 forms of lone surrogates are kept (surrogatepass).
    "surrogates": b"\x80\x05\x8c\x06\xed\xa0\x80\xed\xbf\xbf\x94.",
    # BINUNICODE8.
    "binunicode8": b"\x80\x05\x8d\x02\x00\x00\x00\x00\x00\x00\x00hi\x94.",
    # Frames holding the data, FRAME of 0 bytes too.
    "frames": b"\x80\x05\x95\x00\x00\x00\x00\x00\x00\x00\x00\x95\x03\x00\x00\x00\x00\x00\x00\x00]K\x01a.",
}
for name, data in CRAFTED.items():
    value = pickle.loads(data)
    write(name + ".in.pkl", data)
    p5(name, value)

# ---- cycles: written by CPython (the writer must match), refused by our reader
cyc = []
cyc.append(cyc)
p5("cycle_list", cyc)
inner = []
tup = (inner, 5)
inner.append(tup)
p5("cycle_tuple", tup)

# ---- kinds the program never stores: each of these files must be refused
import datetime
REJECT = {
    "set": {1, 2}, "frozenset": frozenset([3]), "bytes": b"ab", "bytearray": bytearray(b"x"),
    "complex": complex(1, 2), "date": datetime.date(2024, 5, 1), "range": range(3),
    "int_key": {1: 2}, "tuple_key": {(1,): 2}, "nested_bytes": [1, [b"x"]],
}
for name, value in REJECT.items():
    for proto in (0, 2, 5):
        write("reject_%s.p%d.pkl" % (name, proto), pickle.dumps(value, protocol=proto))

print("fixtures written to", HERE)
