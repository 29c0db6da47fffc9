#!/usr/bin/python3
"""Reads each DXF file given with ezdxf, an independent DXF reader, twice: with the strict reader
(ezdxf.readfile) and with the recovering one (ezdxf.recover.readfile, which also decodes \\U+
escapes), and audits both documents. Prints what it finds; exit status 0 only when neither reader
nor audit reported an error or fixed anything."""
import sys

import ezdxf
from ezdxf import recover


def messages(entries):
    return [str(entry.message) for entry in entries]


def problems_of(path):
    problems = []
    try:
        strict = ezdxf.readfile(path)
    except Exception as error:  # a file the strict reader refuses is a problem in itself
        return ["readfile: %s" % error]
    audit = strict.audit()
    problems += ["readfile audit error: %s" % m for m in messages(audit.errors)]
    problems += ["readfile audit fix: %s" % m for m in messages(audit.fixes)]
    recovered, auditor = recover.readfile(path)
    problems += ["recover error: %s" % m for m in messages(auditor.errors)]
    problems += ["recover fix: %s" % m for m in messages(auditor.fixes)]
    audit = recovered.audit()
    problems += ["recover audit error: %s" % m for m in messages(audit.errors)]
    problems += ["recover audit fix: %s" % m for m in messages(audit.fixes)]
    return problems


def main(paths):
    clean = True
    for path in paths:
        problems = problems_of(path)
        clean = clean and not problems
        print("%s: %s" % (path, "clean" if not problems else "; ".join(problems)))
    return 0 if clean else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
