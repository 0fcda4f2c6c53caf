# The page's quorvelantimo.js: the program's module and the worker's side of
# the host, as the body of one function, quorvelantimoWorker, whose source
# the page hands to a worker. A page opened from the file system may start a
# worker only from a blob of its own, not from a file, so the worker's code
# comes in with the page's scripts.
#   cmake -DPROGRAM=... -DHOST=... -DOUTPUT=... -P web_worker.cmake
file(READ ${PROGRAM} program)
file(READ ${HOST} host)
file(WRITE ${OUTPUT} "function quorvelantimoWorker() {\n${program}\n${host}}\n")
