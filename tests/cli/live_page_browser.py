#!/usr/bin/python3
"""Opens the live standings overlay in headless Chromium and reports what a viewer sees, read from the
page's DOM through the DevTools protocol, whenever the test asks.

    live_page_browser.py URL FOLDER

The test writes FOLDER/request ("SEQUENCE GAMES [open]"); the script waits until the page shows GAMES
games and writes FOLDER/reply-SEQUENCE.json: the games, the overlay's team and player rows (class and
cell texts), whether the latest game's gains show, the results page's team cells and whether its
first game is open, and whether the page is still the one first loaded (a mark set in it after the
first reply survives only without a reload). With "open" the viewer first opens the results page's
first game with its plus sign. "SEQUENCE quit" ends it.
"""
import asyncio
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request

import websockets

READ_PAGE = """JSON.stringify({
  games: document.getElementById('live_games') ? document.getElementById('live_games').textContent :
    ((document.getElementById('tp_count') || {}).textContent || '').replace(/^\\D*/, ''),
  resultsTeams: Array.from(document.querySelectorAll('td.tp_overallteamname')).map(c => c.textContent),
  resultsPoints: Array.from(document.querySelectorAll('td.tp_overallpoints')).map(c => c.textContent),
  firstGameOpen: (document.querySelector('div.gamewrapper') || {style: {}}).style.display === 'block',
  teams: Array.from(document.querySelectorAll('#live_teams tbody tr')).map(
    r => [r.className].concat(Array.from(r.cells).map(c => c.textContent))),
  players: Array.from(document.querySelectorAll('#live_players tbody tr')).map(
    r => [r.className].concat(Array.from(r.cells).map(c => c.textContent))),
  fresh: document.body.classList.contains('fresh'),
  gainsVisible: Array.from(document.querySelectorAll('#live_teams td.gain')).some(
    c => c.textContent !== '' && parseFloat(getComputedStyle(c).opacity) > 0),
  background: getComputedStyle(document.body).backgroundColor,
  mark: window.norvaloMark || null
})"""


def start_browser(url, profile):
    browser = subprocess.Popen(
        ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
         "--user-data-dir=" + profile, url],
        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, start_new_session=True)
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        line = browser.stderr.readline()
        if not line:
            break
        found = re.search(r"DevTools listening on ws://127\.0\.0\.1:(\d+)/", line)
        if found:
            return browser, int(found.group(1))
    stop_browser(browser)
    raise SystemExit("chromium did not start its DevTools endpoint")


def stop_browser(browser):
    # Chromium's helper processes (renderer, GPU, crash handler) share its process group; all of
    # them end before the profile folder is removed, or they keep writing into it.
    try:
        os.killpg(browser.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    browser.wait()


def page_socket(port, url):
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        targets = json.load(urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port))
        for target in targets:
            if target.get("type") == "page" and target.get("url", "").startswith(url.split("?")[0]):
                return target["webSocketDebuggerUrl"]
        time.sleep(0.1)
    raise SystemExit("the page did not open")


class Page:
    def __init__(self, socket):
        self.socket = socket
        self.next_id = 0

    async def evaluate(self, expression):
        self.next_id += 1
        await self.socket.send(json.dumps({"id": self.next_id, "method": "Runtime.evaluate",
                                           "params": {"expression": expression, "returnByValue": True}}))
        while True:
            message = json.loads(await self.socket.recv())
            if message.get("id") == self.next_id:
                return message.get("result", {}).get("result", {}).get("value")


async def serve_requests(page, folder):
    answered = set()
    marked = False
    while True:
        try:
            with open(os.path.join(folder, "request")) as request:
                sequence, games, *options = request.read().split()
        except (FileNotFoundError, ValueError):
            await asyncio.sleep(0.02)
            continue
        if sequence in answered:
            await asyncio.sleep(0.02)
            continue
        if games == "quit":
            return
        state = None
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            text = await page.evaluate(READ_PAGE)
            state = json.loads(text) if text else None
            if state and state.get("games") == games:
                break
            await asyncio.sleep(0.02)
        if "open" in options:
            await page.evaluate("document.querySelector('span.plusminus').click()")
            state = json.loads(await page.evaluate(READ_PAGE))
        reply = os.path.join(folder, "reply-%s.json" % sequence)
        with open(reply + ".part", "w") as out:
            json.dump(state, out)
        os.rename(reply + ".part", reply)
        answered.add(sequence)
        if not marked:
            await page.evaluate("window.norvaloMark = 'first load'")
            marked = True


async def main(url, folder):
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as profile:
        browser, port = start_browser(url, profile)
        try:
            async with websockets.connect(page_socket(port, url), max_size=None) as socket:
                await serve_requests(Page(socket), folder)
        finally:
            stop_browser(browser)


if __name__ == "__main__":
    asyncio.run(main(sys.argv[1], sys.argv[2]))
