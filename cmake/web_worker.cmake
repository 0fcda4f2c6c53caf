# The page's quorvelantimo.js: the program's module and the worker's side of
# the host, as the body of one function, quorvelantimoWorker, whose source
# the page hands to a worker. A page opened from the file system may start a
# worker only from a blob of its own, not from a file, so the worker's code
# comes in with the page's scripts.
#
# The function takes the scope it runs in: the worker's own, or, where the
# page may start no worker, one that the page makes to run the program in
# itself, as a worker's face. The host's names for its scope (self,
# postMessage, addEventListener, close, onmessage) are that scope's; a scope
# that gives hostTurn gives the module its turns in place of the worker's,
# and hostTurnDue when they are due: there a long calculation owes the page
# its frames (see power_web.cpp).
#   cmake -DPROGRAM=... -DHOST=... -DOUTPUT=... -P web_worker.cmake
file(READ ${PROGRAM} program)
file(READ ${HOST} host)
file(WRITE ${OUTPUT} "function quorvelantimoWorker(scope) {
const self = scope;
const postMessage = scope.postMessage.bind(scope);
const addEventListener = scope.addEventListener.bind(scope);
const close = scope.close.bind(scope);
let onmessage = null;
${program}
if (scope.hostTurn) {
  const made = createQuorvelantimo;
  createQuorvelantimo = (options) => made(Object.assign({}, options, {
    hostTurn: scope.hostTurn, hostTurnDue: scope.hostTurnDue }));
}
${host}
if (onmessage !== null) {
  scope.onmessage = onmessage;
}
}
")
