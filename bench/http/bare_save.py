# The floor for a save: write the bytes to a temporary file, fsync, rename over.
import os, sys, time
data = open(sys.argv[1], "rb").read()
folder, runs = sys.argv[2], int(sys.argv[3])
times = []
for i in range(runs):
    t0 = time.perf_counter()
    tmp = os.path.join(folder, "bare.json.tmp")
    fd = os.open(tmp, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    view = memoryview(data)
    while view:
        view = view[os.write(fd, view):]
    os.fsync(fd)
    os.close(fd)
    os.rename(tmp, os.path.join(folder, "bare.json"))
    times.append(time.perf_counter() - t0)
times.sort()
print("%.4f" % times[len(times) // 2])
