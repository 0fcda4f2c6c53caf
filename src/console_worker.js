// The program's side of the page, in a worker of its own: the host functions
// console_web.cpp calls, each a message to the page, which holds the
// terminal and the line discipline. The page builds the worker from this
// file and the program's module together (see cmake/web_page.cmake), so
// `createQuorvelantimo` is the module's. In a worker the calculation never
// holds up the page: it keeps drawing and hears every key meanwhile, and
// Ctrl-C ends the program by ending the worker.

let deliverInput = null;
onmessage = (event) => {
  const deliver = deliverInput;
  deliverInput = null;
  deliver(event.data.input);
};

// Nothing may fail unseen in here: the page reports it as its own.
addEventListener("unhandledrejection", (event) => {
  postMessage({ error: "quorvelantimo: an unhandled rejection: " + String(event.reason) });
});

createQuorvelantimo({
  hostRead: (size, deliver) => {
    deliverInput = deliver;
    postMessage({ read: size });
  },
  // The bytes are the program's copy: handed over, not copied again.
  hostWrite: (bytes) => {
    const size = bytes.length;
    postMessage({ write: bytes }, [bytes.buffer]);
    return size;
  },
  hostError: (bytes) => postMessage({ error: new TextDecoder().decode(bytes) }),
  onExit: (status) => postMessage({ exit: status }),
  // The program writes through the host; anything else is the runtime's.
  print: (text) => postMessage({ log: text }),
  printErr: (text) => postMessage({ error: text }),
});
