"""The Python client cannot link the wire module, so it keeps the wire's
texts as literals of its own: they must equal the module's, which the
program given first prints as name=value lines.

Usage: python_twin_test.py WIRE_TEXTS_PROGRAM PYTHON_MODULE_DIR"""
import subprocess
import sys

sys.path.insert(0, sys.argv[2])
import vurna_client  # noqa: E402


def as_text(value):
    return value.decode("ascii") if isinstance(value, bytes) else str(value)


# The module's name for each of the wire's texts.
TWINS = {
    "service": "_SERVICE",
    "topic": "TOPIC",
    "max_command_bytes": "MAX_COMMAND_BYTES",
    "open": "_OPEN",
    "exec": "_EXEC",
    "folder": "_FOLDER",
    "max_folder_bytes": "_MAX_FOLDER_BYTES",
    "close": "_CLOSE",
    "window": "_WINDOW",
    "ok": "_OK",
    "refused": "_REFUSED",
    "error": "_ERROR",
    "refused_busy": "_REFUSED_BUSY",
}

out = subprocess.run([sys.argv[1]], check=True, capture_output=True, text=True).stdout
wire = dict(line.split("=", 1) for line in out.splitlines())
failures = []
if set(wire) != set(TWINS):
    failures.append("the wire module prints %s, the check knows %s"
                    % (sorted(wire), sorted(TWINS)))
for name, attribute in sorted(TWINS.items()):
    if name not in wire:
        continue
    if not hasattr(vurna_client, attribute):
        failures.append("vurna_client has no %s for the wire's %s" % (attribute, name))
        continue
    ours = as_text(getattr(vurna_client, attribute))
    if ours != wire[name]:
        failures.append("%s: the wire module says %r, vurna_client.%s %r"
                        % (name, wire[name], attribute, ours))
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
