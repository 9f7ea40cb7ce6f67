#!/usr/bin/env python3
# The disk's own part of BM_Notificar200ComAnexoDe1MB: what SQLite must write and sync for 200 queued
# notifications with a 1 MB attachment on a write-ahead log with synchronous FULL, without SQLite. Per
# notification a small synced write (the sequence's commit) and a 1 MB synced write (the unit's
# commit) to a log file that starts again every 4 MB, and every four notifications 4 MB written and
# synced to the database file (the checkpoint). Prints the wall time of each of three runs.
#
#   bench/integrations/notifications-disk.py [FOLDER]     (default: the temporary folder, as the bench)
import os
import sys
import tempfile
import time

folder = tempfile.mkdtemp(dir=sys.argv[1] if len(sys.argv) > 1 else None)
block = b'x' * (1 << 20)
runs = []
try:
    for _ in range(3):
        log = os.open(os.path.join(folder, 'log'), os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
        data = os.open(os.path.join(folder, 'data'), os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
        start = time.monotonic()
        offset = 0
        for i in range(200):
            os.pwrite(log, block[:4096], offset)
            offset += 4096
            os.fdatasync(log)
            os.pwrite(log, block, offset)
            offset += len(block)
            os.fdatasync(log)
            if i % 4 == 3:
                for k in range(4):
                    os.pwrite(data, block, (i - 3 + k) << 20)
                os.fdatasync(data)
                offset = 0
        runs.append(time.monotonic() - start)
        os.close(log)
        os.close(data)
finally:
    for name in ('log', 'data'):
        if os.path.exists(os.path.join(folder, name)):
            os.unlink(os.path.join(folder, name))
    os.rmdir(folder)
print('the disk alone: ' + ', '.join('%.2f s' % r for r in runs))
