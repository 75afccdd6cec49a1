"""Runs the calls of the vurna_client module that the test names, one JSON
object a line on standard input ({"call": ..., "arg": ...}), and writes one
JSON object a line with what each call gave ({"status", "error",
"confirmed", "answer"})."""

import json
import sys

import vurna_client


TIMEOUT = [None]  # the time-out set by the last "timeout" call


def run(client, call, arg):
    if call == "timeout":
        TIMEOUT[0] = float(arg)
        return client, None
    if call == "connect":
        return vurna_client.connect(arg, timeout=TIMEOUT[0]), None
    if client is None:
        raise vurna_client.Misuse("not connected: connect first")
    if call == "open":
        client.open() if arg is None else client.open(arg)
        return client, None
    if call == "exec":
        client.exec(arg)
        return client, None
    if call == "close":
        return client, client.close()
    if call == "close_numbered":
        return client, client.close_numbered()
    if call == "picture_folder":
        client.set_picture_folder(arg)
        return client, None
    raise SystemExit("unknown call " + call)


def main():
    client = None
    for line in sys.stdin:
        step = json.loads(line)
        result = {"status": "ok", "error": "", "confirmed": None, "window": None, "answer": ""}
        arg = step.get("arg")
        if step["call"] == "picture_folder" and "hex" in step:
            arg = bytes.fromhex(step["hex"])
        try:
            client, confirmed = run(client, step["call"], arg)
            if isinstance(confirmed, tuple):
                confirmed, result["window"] = confirmed
            result["confirmed"] = confirmed
        except vurna_client.Error as e:
            result["status"] = e.status
            result["error"] = str(e)
        if client is not None:
            result["answer"] = client.answer
        print(json.dumps(result), flush=True)


main()
