#!/usr/bin/env python3
"""Records what the progress of one restore is made of: the real gbak -r -v restoring BACKUP into
WORK/transcript.fdb, each line it says with the millisecond it came, and every 250 ms the bytes
of the backup gbak has read (its file position, as the tool asks the system for it). The
transcript feeds the progress tests (tests/core/transcripts/) with a restore as it really runs.
Usage: transcript.py BACKUP WORK OUT"""
import os
import subprocess
import sys
import threading
import time

backup, work, out = sys.argv[1:4]
target = os.path.join(work, "transcript.fdb")
if os.path.exists(target):
    os.remove(target)
start = time.monotonic()
ms = lambda: int((time.monotonic() - start) * 1000)
gbak = subprocess.Popen(["gbak", "-r", "-v", backup, target], stdout=subprocess.PIPE,
                        stderr=subprocess.STDOUT)
events = []
lock = threading.Lock()


def reading():
    for raw in gbak.stdout:
        line = raw.decode("utf-8", "replace").rstrip("\n")
        with lock:
            events.append((ms(), "L", line))


reader = threading.Thread(target=reading)
reader.start()
size = os.path.getsize(backup)
while gbak.poll() is None:
    try:
        for fd in os.listdir(f"/proc/{gbak.pid}/fd"):
            if os.path.realpath(f"/proc/{gbak.pid}/fd/{fd}") == os.path.realpath(backup):
                with open(f"/proc/{gbak.pid}/fdinfo/{fd}") as info:
                    pos = int(info.readline().split()[1])
                with lock:
                    events.append((ms(), "R", str(pos)))
    except (FileNotFoundError, ProcessLookupError, ValueError):
        pass
    time.sleep(0.25)
reader.join()
end = ms()
os.remove(target)
with open(out, "w") as f:
    f.write(f"# gbak -r -v of a {size}-byte backup, {end} ms; L: a line gbak said, R: bytes read\n")
    f.write(f"size {size}\nend {end}\n")
    for at, kind, text in events:
        f.write(f"{at} {kind} {text}\n")
print(f"{out}: {len(events)} events, {end} ms")
