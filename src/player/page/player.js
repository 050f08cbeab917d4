"use strict";
// The player page: hosts one Ruffle player at a time for the launcher.
// - Serves the launcher's scheme to Ruffle: the web engine refuses fetch() on custom schemes,
//   so fetch() of those URLs goes through XMLHttpRequest, which it allows.
// - Sends the movie's commands and failures to the host through the web channel; anything said
//   before the channel is up waits in a queue.
// - Keeps Ruffle's own panels (errors, splash, prompts) out of sight.
// - Lets input methods work at the movie's text field: a movie that says where its field is
//   (command FIELD) gets Ruffle's hidden text input moved there, so the input method's candidate
//   window opens under the field; the host's composing text is drawn at the field's caret; and the
//   keyboard goes back to the field whenever the window gets it back.
(function () {
    const outbox = [];
    let bridge = null;
    function send(name, ...args) {
        if (bridge)
            bridge[name](...args);
        else
            outbox.push([name, args]);
    }
    new QWebChannel(qt.webChannelTransport, function (channel) {
        bridge = channel.objects.bridge;
        for (const [name, args] of outbox.splice(0))
            bridge[name](...args);
    });

    // Runtime files never change while the launcher runs: keep their bytes after the first load
    // so a new player does not read the 5 MB font again.
    const kept = new Map();
    function isKept(url) {
        return url.pathname.startsWith("/font/");
    }

    const nativeFetch = window.fetch.bind(window);
    window.fetch = async function (input, init) {
        let url = input instanceof Request ? input.url : String(input);
        const abs = new URL(url, document.baseURI);
        if (abs.protocol !== location.protocol)
            return nativeFetch(input, init);
        let method = (init && init.method) || (input instanceof Request ? input.method : "GET");
        method = method.toUpperCase();
        let body = null;
        if (method === "POST") {
            if (init && init.body !== undefined)
                body = init.body;
            else if (input instanceof Request)
                body = await input.clone().arrayBuffer();
        }
        const signal = (init && init.signal) || (input instanceof Request ? input.signal : null);
        if (method === "GET" && kept.has(abs.href))
            return makeResponse(kept.get(abs.href), abs.href);

        const result = await new Promise(function (resolve, reject) {
            const xhr = new XMLHttpRequest();
            xhr.open(method === "POST" ? "POST" : "GET", abs.href);
            xhr.responseType = "arraybuffer";
            xhr.onload = function () {
                resolve({
                    body: xhr.response,
                    status: xhr.status >= 200 && xhr.status <= 599 ? xhr.status : 200,
                    type: xhr.getResponseHeader("Content-Type") || "application/octet-stream",
                });
            };
            xhr.onerror = function () { reject(new TypeError("Failed to fetch " + abs.href)); };
            xhr.onabort = function () { reject(new DOMException("The request was aborted.", "AbortError")); };
            if (signal) {
                if (signal.aborted)
                    return xhr.onabort();
                signal.addEventListener("abort", function () { xhr.abort(); });
            }
            xhr.send(body);
        });
        if (method === "GET" && isKept(abs))
            kept.set(abs.href, result);
        return makeResponse(result, abs.href);
    };
    function makeResponse(result, href) {
        // A body made from the bytes themselves would be a copy of them (a second copy of Ruffle's 14 MB
        // of WebAssembly, until the next garbage collection); a stream hands them over as they are, and
        // leaves the kept ones untouched.
        const bytes = new Uint8Array(result.body);
        const body = new ReadableStream({
            start(controller) {
                controller.enqueue(bytes);
                controller.close();
            },
        });
        const response = new Response(body, {
            status: result.status,
            headers: { "Content-Type": result.type },
        });
        // Ruffle reads the final URL of a download as the movie's own URL.
        Object.defineProperty(response, "url", { value: href });
        return response;
    }

    // Ruffle draws its panels into the player's open shadow root; this sheet keeps them hidden.
    const hiddenPanels = "#panic, #message-overlay, #splash-screen, #play-button, #unmute-overlay, "
        + "#hardware-acceleration-modal, #context-menu-overlay, #save-manager, #volume-controls-modal, "
        + "#video-modal, #clipboard-modal { display: none !important; }";

    let current = null;   // { element, id, field }

    // The field the movie types into, as the movie gave it: stage x, y, width, height, the caret's
    // x and the text's size, in stage pixels (the stage is 1024 x 768); null while there is none.
    const Stage = { width: 1024, height: 768 };
    function parseField(args) {
        const n = String(args).split(",").map(Number);
        if (n.length < 6 || n.some(function (v) { return !isFinite(v); }))
            return null;
        return { x: n[0], y: n[1], width: n[2], height: n[3], caret: n[4], size: n[5] };
    }
    // Stage pixels to page pixels: Ruffle shows the whole stage, centred, with its aspect ratio.
    function stageToPage(element) {
        const box = element.getBoundingClientRect();
        const scale = Math.min(box.width / Stage.width, box.height / Stage.height);
        return {
            scale: scale,
            x: box.left + (box.width - Stage.width * scale) / 2,
            y: box.top + (box.height - Stage.height * scale) / 2,
        };
    }
    function hiddenInput(element) {
        return element.shadowRoot ? element.shadowRoot.getElementById("virtual-keyboard") : null;
    }

    // The composing text of the input method, drawn over the movie at the field's caret.
    const composing = document.createElement("div");
    composing.id = "tamo-composing";
    composing.style.cssText = "position: fixed; display: none; pointer-events: none; z-index: 10; "
        + "white-space: pre; text-decoration: underline; color: #1f6fc9; background: rgba(255,255,255,0.9); "
        + "font-family: sans-serif; line-height: 1;";
    let composingText = "";
    let placedAt = ""; // the field the hidden input was put in last ("x,y,width,height"), "" for none

    // Nothing can be typed: the keyboard goes to the player itself, where keys still reach the movie
    // but no input method composes (its candidate window would open at the window's corner and take
    // the screen's Enter and Escape).
    function leaveHiddenInput() {
        const input = current ? hiddenInput(current.element) : null;
        // Only once the movie has said that nothing can be typed: a movie that never tells where its field
        // is (an older game, the player's own test movie) may still take composed text there.
        if (input && current.toldField && !current.field && current.element.shadowRoot.activeElement === input) {
            input.blur();
            current.element.focus({ preventScroll: true });
        }
    }

    // Puts the hidden input (and with it the input method's caret) and the composing text at the
    // caret of the movie's field.
    function placeAtField() {
        if (!current)
            return;
        const input = hiddenInput(current.element);
        const field = current.field;
        if (!input)
            return;
        if (!field) {
            placedAt = "";
            input.style.removeProperty("left");
            input.style.removeProperty("top");
            input.style.removeProperty("height");
            for (const name of ["pointer-events", "box-sizing", "padding", "border", "font-size"])
                input.style.removeProperty(name);
            composing.style.display = "none";
            leaveHiddenInput();
            return;
        }
        const m = stageToPage(current.element);
        const box = current.element.getBoundingClientRect();
        const left = m.x + field.caret * m.scale;
        const top = m.y + field.y * m.scale;
        const height = field.height * m.scale;
        // The input lies in the player's box; its place is relative to that box.
        input.style.setProperty("left", (left - box.left) + "px");
        input.style.setProperty("top", (top - box.top) + "px");
        input.style.setProperty("height", height + "px");
        input.style.setProperty("pointer-events", "none");
        input.style.setProperty("box-sizing", "border-box");
        input.style.setProperty("padding", "0");
        input.style.setProperty("border", "0");
        // The caret as tall as the field's text, so the candidate window opens under the text, not on it.
        input.style.setProperty("font-size", (field.size * m.scale) + "px");
        // The web engine tells the input method where the caret is when the text input's focus or
        // selection changes, not when it moves: a field in a new place (a new round, a new window) gets
        // the input focused anew, so that the candidate window opens at the field from the first code.
        const place = [field.x, field.y, field.width, field.height].join(",");
        if (place !== placedAt && composingText === "" && current.element.shadowRoot.activeElement === input) {
            input.blur();
            input.focus({ preventScroll: true });
        }
        placedAt = place;
        if (composingText === "") {
            composing.style.display = "none";
            return;
        }
        composing.textContent = composingText;
        const size = field.size * m.scale;
        composing.style.fontSize = size + "px";
        composing.style.left = left + "px";
        composing.style.top = (top + Math.max(0, (height - size) / 2)) + "px";
        composing.style.display = "block";
    }
    window.addEventListener("resize", placeAtField);

    // The host tells what the input method is composing ("" when nothing).
    window.tamoComposing = function (text) {
        composingText = String(text || "");
        // What is being composed, also where it is not drawn (a developer's or a test's to read).
        composing.dataset.text = composingText;
        if (!composing.parentNode)
            document.body.appendChild(composing);
        placeAtField();
    };

    // The keyboard came back to the page: put it back into the movie's field, where the input
    // method works, instead of leaving it on the player's box.
    function refocusField() {
        if (!current || !current.field)
            return;
        const element = current.element;
        const input = hiddenInput(element);
        if (!input || element.shadowRoot.activeElement === input)
            return;
        // The movie gives its field the focus again (Ruffle then takes its hidden input itself);
        // a movie without that call still gets the hidden input.
        if (typeof element.tamoFocusField === "function") {
            try {
                element.tamoFocusField();
            } catch (e) {
            }
        }
        if (element.shadowRoot.activeElement !== input)
            input.focus({ preventScroll: true });
    }
    window.addEventListener("focus", function () {
        // After the web engine's own focus handling has run.
        setTimeout(refocusField, 0);
    });

    function watchForFailure(element, id) {
        const root = element.shadowRoot;
        if (!root)
            return;
        const style = document.createElement("style");
        style.textContent = hiddenPanels;
        root.appendChild(style);
        let reported = false;
        function check() {
            if (reported)
                return;
            for (const sel of ["#panic", "#message-overlay"]) {
                const panel = root.querySelector(sel);
                if (panel && panel.childElementCount > 0) {
                    reported = true;
                    const text = (panel.textContent || "").replace(/\s+/g, " ").trim();
                    send("failed", id, text || "Ruffle could not play the movie");
                    return;
                }
            }
        }
        new MutationObserver(check).observe(root, { childList: true, subtree: true });
    }

    function stop() {
        if (current) {
            current.element.remove();
            current = null;
        }
        window.tamoComposing("");
    }
    window.tamoStop = stop;

    // Plays options.url (id tags every message from this movie for the host).
    window.tamoPlay = function (options) {
        stop();
        const element = window.RufflePlayer.newest().createPlayer();
        element.tabIndex = 0;
        document.body.appendChild(element);
        current = { element: element, id: options.id, field: null, toldField: false };
        watchForFailure(element, options.id);
        // Ruffle gives its hidden input the keyboard again on a key pressed in the player: where the
        // movie has no field, it goes back at once.
        if (element.shadowRoot) {
            element.shadowRoot.addEventListener("focusin", function () {
                setTimeout(leaveHiddenInput, 0);
            });
        }
        // The movie is on the screen a frame after Ruffle has it (its data loaded, or its start
        // done, whichever comes first): the host may then take away whatever it showed meanwhile.
        let drawnSent = false;
        function reportDrawn() {
            requestAnimationFrame(function () {
                requestAnimationFrame(function () {
                    if (!drawnSent && current && current.element === element) {
                        drawnSent = true;
                        send("drawn", options.id);
                    }
                });
            });
        }
        element.addEventListener("loadeddata", reportDrawn);
        const api = element.ruffle();
        api.addFSCommandHandler(function (command, args) {
            if (String(command) === "FIELD" && current && current.element === element) {
                const hadField = current.field !== null;
                current.toldField = true;
                current.field = parseField(args);
                placeAtField();
                if (current.field && !hadField && document.hasFocus())
                    refocusField();
            }
            send("fsCommand", options.id, String(command), String(args === undefined || args === null ? "" : args));
        });
        const config = Object.assign({
            url: options.url,
            base: options.base,
            allowScriptAccess: true,
            autoplay: "on",
            unmuteOverlay: "hidden",
            splashScreen: false,
            contextMenu: "off",
            letterbox: "on",
            scale: "showAll",
            quality: "high",
            openUrlMode: "deny",
            allowFullscreen: false,
            preferredRenderer: "webgl",
            warnOnUnsupportedContent: false,
            showSwfDownload: false,
            polyfills: false,
            logLevel: "warn",
        }, options.config || {});
        api.load(config).then(function () {
            if (current && current.element === element) {
                element.focus();
                send("loaded", options.id);
                reportDrawn();
            }
        }, function (error) {
            send("failed", options.id, String(error));
        });
    };

})();
