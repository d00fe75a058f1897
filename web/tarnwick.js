// The board's web terminal: 80 columns of the PC's screen in the browser, and the call over a
// WebSocket to the board that served this page. The board sends UTF-8 (its code page 437 shown
// as Unicode) in binary messages; what the caller types goes back as UTF-8.
"use strict";

(function () {
  // The PC's 16 colours, in the order the ANSI colour numbers give them.
  const pcColours = {
    background: "#000000",
    foreground: "#aaaaaa",
    cursor: "#aaaaaa",
    black: "#000000",
    red: "#aa0000",
    green: "#00aa00",
    yellow: "#aa5500",
    blue: "#0000aa",
    magenta: "#aa00aa",
    cyan: "#00aaaa",
    white: "#aaaaaa",
    brightBlack: "#555555",
    brightRed: "#ff5555",
    brightGreen: "#55ff55",
    brightYellow: "#ffff55",
    brightBlue: "#5555ff",
    brightMagenta: "#ff55ff",
    brightCyan: "#55ffff",
    brightWhite: "#ffffff",
  };
  const kPiece = 4096; // a long paste goes in pieces the board takes as typing

  const term = new Terminal({
    cols: 80,
    rows: 25,
    fontFamily: "TarnwickPC, 'DejaVu Sans Mono', monospace",
    fontSize: 16,
    lineHeight: 1.0,
    fontWeightBold: "normal", // bold is the bright colour, as on the PC
    drawBoldTextInBrightColors: true,
    theme: pcColours,
    scrollback: 500,
    convertEol: false,
  });
  const connectButton = document.getElementById("connect");
  const disconnectButton = document.getElementById("disconnect");
  const state = document.getElementById("state");
  const encoder = new TextEncoder();
  let socket = null;
  let decoder = null;

  function show(text) {
    state.textContent = text;
  }

  function buttons(connected) {
    connectButton.disabled = connected;
    disconnectButton.disabled = !connected;
  }

  function send(text) {
    if (!socket || socket.readyState !== WebSocket.OPEN) return;
    const bytes = encoder.encode(text);
    for (let at = 0; at < bytes.length; at += kPiece) socket.send(bytes.subarray(at, at + kPiece));
  }

  function connect() {
    if (socket) return;
    const scheme = location.protocol === "https:" ? "wss:" : "ws:";
    socket = new WebSocket(scheme + "//" + location.host + "/call");
    socket.binaryType = "arraybuffer";
    decoder = new TextDecoder("utf-8");
    buttons(true);
    show("Calling...");
    socket.onopen = function () {
      show("Connected.");
      term.focus();
    };
    socket.onmessage = function (event) {
      const data = typeof event.data === "string" ? event.data
                                                  : decoder.decode(event.data, { stream: true });
      term.write(data);
    };
    socket.onclose = function () {
      socket = null;
      buttons(false);
      show("Disconnected.");
      term.write("\r\n\x1b[0m[Disconnected]\r\n");
    };
    socket.onerror = function () {
      show("The board did not answer.");
    };
  }

  function disconnect() {
    if (socket) socket.close(1000);
  }

  term.onData(send);
  term.onBinary(function (data) {
    if (!socket || socket.readyState !== WebSocket.OPEN) return;
    const bytes = new Uint8Array(data.length);
    for (let i = 0; i < data.length; ++i) bytes[i] = data.charCodeAt(i) & 0xff;
    socket.send(bytes);
  });
  connectButton.addEventListener("click", connect);
  disconnectButton.addEventListener("click", disconnect);

  // The font first, so the terminal measures its cells with it.
  const ready = document.fonts && document.fonts.load
                    ? document.fonts.load("16px TarnwickPC").catch(function () {})
                    : Promise.resolve();
  ready.then(function () {
    term.open(document.getElementById("terminal"));
    term.focus();
  });

  // For the sysop's own checks (and the board's tests): the screen as text, row by row.
  window.tarnwick = {
    term: term,
    connect: connect,
    disconnect: disconnect,
    connected: function () {
      return socket !== null && socket.readyState === WebSocket.OPEN;
    },
    screenRows: function () {
      const buffer = term.buffer.active;
      const rows = [];
      for (let y = 0; y < term.rows; ++y) {
        const line = buffer.getLine(buffer.viewportY + y);
        rows.push(line ? line.translateToString(true) : "");
      }
      return rows;
    },
  };
})();
