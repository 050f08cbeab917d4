"use strict";
// The player page: hosts one Ruffle player at a time for the launcher.
// - Serves the launcher's scheme to Ruffle: the web engine refuses fetch() on custom schemes,
//   so fetch() of those URLs goes through XMLHttpRequest, which it allows.
// - Sends the movie's commands and failures to the host through the web channel; anything said
//   before the channel is up waits in a queue.
// - Keeps Ruffle's own panels (errors, splash, prompts) out of sight.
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
        const response = new Response(result.body.slice(0), {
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

    let current = null;   // { element, id }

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
    }
    window.tamoStop = stop;

    // Plays options.url (id tags every message from this movie for the host).
    window.tamoPlay = function (options) {
        stop();
        const element = window.RufflePlayer.newest().createPlayer();
        element.tabIndex = 0;
        document.body.appendChild(element);
        current = { element: element, id: options.id };
        watchForFailure(element, options.id);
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
