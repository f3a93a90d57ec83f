#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora: small valid files, and one file
for each kind of damage a table or a CSV file is known to come with.

    python3 fuzz/make_seeds.py    # rewrites fuzz/corpus/<target>/

The output is committed; the script is the record of what each file is.
"""
import os
import random
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def descriptor(name, width, type_letter=b"C"):
    """One 32-byte field descriptor; name bytes beyond 11 are cut."""
    raw = name[:11].ljust(11, b"\0")
    return raw + type_letter + b"\0" * 4 + bytes([width]) + b"\0" * 15


def dbf(fields, records, header_length=None, record_length=None,
        terminator=True, end_marker=True):
    """A dBase table: fields are (name, width), records whole byte strings."""
    descriptors = b"".join(descriptor(n, w) for n, w in fields)
    natural = 32 + len(descriptors) + (1 if terminator else 0)
    hl = natural if header_length is None else header_length
    rl = 1 + sum(w for _, w in fields) if record_length is None else record_length
    head = bytes([3, 126, 12, 22]) + struct.pack("<IHH", len(records),
                                                 hl & 0xFFFF, rl & 0xFFFF)
    out = head + b"\0" * 20 + descriptors + (b"\r" if terminator else b"")
    out = out.ljust(hl, b"\0")  # a shorter header length keeps the bytes
    out += b"".join(records)
    return out + (b"\x1a" if end_marker else b"")


def record(fields, values, deleted=False):
    """A record of the values, each padded with spaces to its width."""
    body = b"".join(v[:w].ljust(w) for (_, w), v in zip(fields, values))
    return (b"*" if deleted else b" ") + body


PEOPLE = [(b"NAME", 10), (b"AGE", 3), (b"CITY", 8)]
PEOPLE_ROWS = [record(PEOPLE, [b"Ada", b" 36", b"London"]),
               record(PEOPLE, [b"Bob", b"  7", b"Paris"], deleted=True),
               record(PEOPLE, [b"", b"101", b"Rome  "])]


def dbf_seeds():
    rng = random.Random(3)
    many = [record(PEOPLE, [b"row%d" % i, b"%3d" % (i % 1000), b"x" * (i % 9)],
                   deleted=i % 7 == 0) for i in range(400)]
    wide = [(b"C%03d" % i, 1) for i in range(254)]
    wide255 = [(b"D%03d" % i, 1) for i in range(255)]
    seeds = {
        "valid_small.dbf": dbf(PEOPLE, PEOPLE_ROWS),
        "valid_no_end_marker.dbf": dbf(PEOPLE, PEOPLE_ROWS, end_marker=False),
        "valid_across_reads.dbf": dbf(PEOPLE, many),
        "valid_no_columns.dbf": dbf([], [b" ", b"*", b" "]),
        "valid_record_length_8000.dbf": dbf([(b"A", 255)] * 31 + [(b"B", 94)],
                                           [b" " + b"v" * 7999] * 3),
        "empty.dbf": b"",
        "one_byte.dbf": b"\x03",
        "31_bytes.dbf": dbf(PEOPLE, PEOPLE_ROWS)[:31],
        "record_length_0.dbf": dbf(PEOPLE, PEOPLE_ROWS, record_length=0),
        "record_length_negative.dbf": dbf(PEOPLE, PEOPLE_ROWS,
                                          record_length=0x8000),
        "record_length_8001.dbf": dbf([(b"A", 255)] * 31 + [(b"B", 95)],
                                      [b" " + b"v" * 8000] * 2),
        "record_length_65535.dbf": dbf(PEOPLE, PEOPLE_ROWS,
                                       record_length=0xFFFF),
        "header_length_0.dbf": dbf(PEOPLE, PEOPLE_ROWS, header_length=0),
        "header_length_31.dbf": dbf(PEOPLE, PEOPLE_ROWS, header_length=31),
        "header_length_inside_descriptors.dbf": dbf(PEOPLE, PEOPLE_ROWS,
                                                    header_length=40),
        "header_length_beyond_file.dbf": dbf(PEOPLE, PEOPLE_ROWS,
                                             header_length=5000)[:300],
        "header_length_beyond_8192.dbf": dbf(PEOPLE, many[:50],
                                             header_length=9000),
        "widths_past_record_length.dbf": dbf(PEOPLE, PEOPLE_ROWS,
                                             record_length=15),
        "width_0.dbf": dbf([(b"A", 3), (b"EMPTY", 0), (b"B", 2)],
                           [b" abcde", b" fghij"]),
        "no_terminator.dbf": dbf(PEOPLE, PEOPLE_ROWS, terminator=False),
        "no_terminator_past_first_read.dbf": dbf(
            [(b"F%03d" % i, 1) for i in range(300)], [], terminator=False,
            record_length=301),
        "name_without_zero.dbf": dbf([(b"ELEVENBYTES", 4), (b"X" * 11, 2)],
                                     [b" abcdef"]),
        "254_columns.dbf": dbf(wide, [b" " + bytes(rng.choice(b"ab ")
                                                   for _ in range(254))] * 3),
        "255_columns.dbf": dbf(wide255, [b" " + b"z" * 255] * 3,
                               header_length=8193, terminator=False),
        "cut_inside_record.dbf": dbf(PEOPLE, PEOPLE_ROWS, end_marker=False)[:-5],
        "deleted_only.dbf": dbf(PEOPLE, [record(PEOPLE, [b"gone"], True)] * 4),
        "random.dbf": bytes(rng.randrange(256) for _ in range(700)),
        "random_header.dbf": dbf(PEOPLE, PEOPLE_ROWS)[:32] + bytes(
            rng.randrange(256) for _ in range(400)),
    }
    return seeds


def csv_seeds():
    rng = random.Random(4)
    seeds = {
        "valid_small.csv": b"a,b\r\nc,d\ne,f\r",
        "valid_quotes.csv": b'name,"said"\r\n"x""y",""\n"""z""",ab"d\n"a,b"\n',
        "valid_empty_fields.csv": b"a,b,\na,,b\n,\n",
        "valid_no_final_line_end.csv": b"one,two\nthree",
        "empty.csv": b"",
        "only_line_ends.csv": b"\r\n\n\r\r\n\n\n\r",
        "cr_last_of_read_then_lf.csv": b"x" * 8191 + b"\r\nnext,row\n",
        "cr_at_8191_after_rows.csv": b"a,b\n" + b"y" * 8187 + b"\r\nlast\n",
        "fields_130.csv": b",".join(b"f%d" % i for i in range(130)) + b"\nnext\n",
        "quotes_everywhere.csv": b'"\n""\n"""\n""""\n"a\na"\n"a"\na""b\n'
                                 b'",",\n,"\n"",""\n"a"b"c"\n""a""\n',
        "nul_and_high_bytes.csv": b"\0,\xff\xfe\n\x80\0\x00,\xc3\xa9\r\n",
        "random.csv": bytes(rng.randrange(256) for _ in range(600)),
        "random_text.csv": bytes(rng.choice(b'ab,"\r\n ') for _ in range(3000)),
    }
    for length in (8191, 8192, 8193):
        for name, end in (("lf", b"\n"), ("cr", b"\r"), ("crlf", b"\r\n")):
            line = b"L" * length
            seeds["line_%d_%s.csv" % (length, name)] = line + end + b"after\n"
            seeds["row_then_line_%d_%s.csv" % (length, name)] = (
                b"first,row\n" + line + end + b"after\n")
    return seeds


def write(target, seeds):
    folder = os.path.join(HERE, "corpus", target)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name, data in sorted(seeds.items()):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    write("dbf_cursor_fuzz", dbf_seeds())
    write("csv_cursor_fuzz", csv_seeds())
