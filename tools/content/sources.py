"""Reading the designer's sources in content/data.

Tables are whitespace-separated columns under a header line that starts
with "# id"; other lines starting with "#" are comments. Text files hold one
text per line: "<id> | <English> | <Korean> | <Japanese>", with "\\n" for a
line break inside a text.
"""

import pathlib
import runpy


class SourceError(Exception):
    pass


def load_module(data_dir, name):
    """The names a data module defines (plain Python literals)."""
    return runpy.run_path(str(pathlib.Path(data_dir) / (name + ".py")))


def parse_table(text, where):
    """Rows of a column table as dicts of header name to int, float or str."""
    header, rows = None, []
    for number, line in enumerate(text.splitlines(), 1):
        fields = line.split()
        if not fields:
            continue
        if fields[0] == "#" and len(fields) > 1 and fields[1] == "id":
            header = fields[1:]
            continue
        if fields[0].startswith("#"):
            continue
        if header is None or len(fields) != len(header):
            raise SourceError("%s line %d: %d columns, the header has %s"
                              % (where, number, len(fields), len(header) if header else "none"))
        rows.append({name: _value(v) for name, v in zip(header, fields)})
    return rows


def _value(field):
    for kind in (int, float):
        try:
            return kind(field)
        except ValueError:
            pass
    return field


def parse_texts(path):
    """{id: (en, kr, jp)} of one text file."""
    texts = {}
    for number, line in enumerate(pathlib.Path(path).read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        parts = [p.strip().replace("\\n", "\n") for p in line.split("|")]
        if len(parts) != 4 or not parts[0].isdigit():
            raise SourceError("%s line %d: expected '<id> | en | kr | jp'" % (path, number))
        tid = int(parts[0])
        if tid in texts:
            raise SourceError("%s line %d: text %d is written twice" % (path, number, tid))
        texts[tid] = tuple(parts[1:])
    return texts


def load_texts(data_dir):
    texts = {}
    for path in sorted(pathlib.Path(data_dir, "texts").glob("*.txt")):
        for tid, value in parse_texts(path).items():
            if tid in texts:
                raise SourceError("%s: text %d is also in another file" % (path, tid))
            texts[tid] = value
    return texts
