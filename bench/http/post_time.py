# Median time of POSTing a file to the launcher: from the first byte sent to
# the answer's status line, one connection per POST, after one warm-up POST.
import socket, sys, time
path, port, runs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
body = open(path, "rb").read()
head = b"POST /api/state HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nContent-Length: %d\r\n\r\n" % (port, len(body))
times = []
for i in range(runs + 1):
    s = socket.create_connection(("127.0.0.1", port))
    t0 = time.perf_counter()
    s.sendall(head)
    s.sendall(body)
    answer = s.recv(64)
    elapsed = time.perf_counter() - t0
    s.close()
    if i:
        times.append(elapsed)
status = answer.split(b" ")[1].decode()
times.sort()
print("%.4f %s" % (times[len(times) // 2], status))
