"""Builds the vurna_client module's wheel and source archive for pip (a
PEP 517 build backend) with the standard library alone, so that

    pip install --no-index client/python

works offline in any virtual environment: nothing is fetched, neither
setuptools nor wheel. The archives are the same for the same sources
(their times are SOURCE_DATE_EPOCH's, else 1980-01-01).
"""

import base64
import gzip
import hashlib
import io
import os
import tarfile
import time
import zipfile

NAME = "vurna_client"
DIST = "vurna-client"
VERSION = "1.0"
SUMMARY = "Hands reports to VURNA, the print-preview server of the desktop session"
HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TAG = "py3-none-any"
_ZIP_START = 315532800  # 1980-01-01
# What the source archive holds, below the project's folder.
SOURCES = ["pyproject.toml", NAME + ".py", "backend/vurna_client_build.py"]


def _metadata() -> str:
    return "\n".join([
        "Metadata-Version: 2.1",
        "Name: " + DIST,
        "Version: " + VERSION,
        "Summary: " + SUMMARY,
        "License: MIT",
        "Requires-Python: >=3.8",
        "Classifier: Operating System :: POSIX :: Linux",
        "Classifier: Programming Language :: Python :: 3",
        "",
        "The Python module vurna_client hands a report to VURNA, the print-preview",
        "server of the user's desktop session; help(vurna_client) describes it.",
        "",
    ])


def _wheel_file() -> str:
    return ("Wheel-Version: 1.0\nGenerator: vurna_client_build\nRoot-Is-Purelib: true\n"
            "Tag: %s\n" % TAG)


def _dist_info() -> str:
    return "%s-%s.dist-info" % (NAME, VERSION)


def _epoch() -> int:
    """The archives' time: SOURCE_DATE_EPOCH, not before 1980 (zip's start)."""
    epoch = os.environ.get("SOURCE_DATE_EPOCH", "")
    return max(int(epoch), _ZIP_START) if epoch.isdigit() else _ZIP_START


def _hash(data: bytes) -> str:
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=")
    return "sha256=" + digest.decode("ascii")


def _write_wheel(wheel_directory: str, files: dict) -> str:
    """A wheel of files (name in the wheel -> bytes) and the dist-info."""
    info = _dist_info()
    files = dict(files)
    files[info + "/METADATA"] = _metadata().encode("utf-8")
    files[info + "/WHEEL"] = _wheel_file().encode("utf-8")
    record = "".join("%s,%s,%d\n" % (n, _hash(d), len(d)) for n, d in files.items())
    files[info + "/RECORD"] = (record + info + "/RECORD,,\n").encode("utf-8")
    name = "%s-%s-%s.whl" % (NAME, VERSION, TAG)
    with zipfile.ZipFile(os.path.join(wheel_directory, name), "w", zipfile.ZIP_DEFLATED) as z:
        for path, data in files.items():
            entry = zipfile.ZipInfo(path, time.gmtime(_epoch())[:6])
            entry.external_attr = 0o644 << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(entry, data)
    return name


def _source(path: str) -> bytes:
    with open(os.path.join(HERE, path), "rb") as f:
        return f.read()


def get_requires_for_build_wheel(config_settings=None):
    return []


get_requires_for_build_sdist = get_requires_for_build_wheel
get_requires_for_build_editable = get_requires_for_build_wheel


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    info = os.path.join(metadata_directory, _dist_info())
    os.makedirs(info, exist_ok=True)
    for name, text in (("METADATA", _metadata()), ("WHEEL", _wheel_file())):
        with open(os.path.join(info, name), "w", encoding="utf-8") as f:
            f.write(text)
    return _dist_info()


prepare_metadata_for_build_editable = prepare_metadata_for_build_wheel


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    return _write_wheel(wheel_directory, {NAME + ".py": _source(NAME + ".py")})


def build_editable(wheel_directory, config_settings=None, metadata_directory=None):
    """pip install -e: the module is imported from this folder."""
    return _write_wheel(wheel_directory, {NAME + ".pth": (HERE + "\n").encode("utf-8")})


def build_sdist(sdist_directory, config_settings=None):
    top = "%s-%s" % (NAME, VERSION)
    name = top + ".tar.gz"
    mtime = _epoch()
    files = [(p, _source(p)) for p in SOURCES] + [("PKG-INFO", _metadata().encode("utf-8"))]
    raw = io.BytesIO()
    with tarfile.open(fileobj=raw, mode="w", format=tarfile.PAX_FORMAT) as tar:
        for path, data in files:
            entry = tarfile.TarInfo(top + "/" + path)
            entry.size, entry.mtime, entry.mode = len(data), mtime, 0o644
            tar.addfile(entry, io.BytesIO(data))
    with open(os.path.join(sdist_directory, name), "wb") as f:
        with gzip.GzipFile(fileobj=f, mode="wb", mtime=mtime, filename="") as gz:
            gz.write(raw.getvalue())
    return name
