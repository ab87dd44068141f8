/*
 * Builds the HTML of the live pages as strings: the overlay, an index of links, and the results
 * page with a script tag added. Every page carries `query` into the addresses it links or loads,
 * so a token in the page's own address reaches its style sheet, script and links. The script tag's
 * data-shown attribute holds the snapshot's run and version, which the shared script compares with
 * each streamed event. That comparison decides whether it redraws rows or fetches the results page
 * again. Snapshot texts are escaped, while the ready-made rows are inserted as they are.
 */
#include "serve/LivePages.h"

#include "base/XmlText.h"
#include "platform/CodePage.h"
#include "serve/LiveSnapshot.h"

namespace norvalo {

namespace {

// Both convert the UTF-8 text with FromUtf8 before escaping, and choose the escaping for an
// attribute value or for element text.
std::string Attribute(const std::string& utf8) { return XmlEscaped(FromUtf8(utf8), XmlContext::Attribute); }
std::string Text(const std::string& utf8) { return XmlEscaped(FromUtf8(utf8), XmlContext::Text); }

// The no-referrer meta keeps the page's address, with any token in its query, out of the Referer
// header of the requests the page makes.
std::string Head(const std::string& title, const std::string& query) {
    return "<!DOCTYPE html>\n<html lang=\"fi\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"referrer\" content=\"no-referrer\">\n<title>" +
           Text(title) + "</title>\n<link rel=\"stylesheet\" href=\"" + Attribute("/overlay.css" + query) +
           "\">\n</head>\n";
}

// The rows are inserted unescaped as finished markup; the script later swaps the body of the table
// with id live_teams when an event's teams differ.
std::string TeamTable(const CLiveSnapshot& snapshot) {
    return "<table id=\"live_teams\">\n<thead><tr><th class=\"place\"></th><th class=\"name\">Joukkue</th>"
           "<th class=\"value\">" +
           Text(snapshot.valueHeader) + "</th><th class=\"gain\"></th></tr></thead>\n<tbody>\n" + snapshot.teamRows +
           "</tbody>\n</table>\n";
}

// Same layout as TeamTable with an extra team column; the script refreshes its body by the id
// live_players.
std::string PlayerTable(const CLiveSnapshot& snapshot) {
    return "<table id=\"live_players\">\n<thead><tr><th class=\"place\"></th><th class=\"name\">Pelaaja</th>"
           "<th class=\"team\">Tiimi</th><th class=\"value\">" +
           Text(snapshot.valueHeader) + "</th><th class=\"gain\"></th></tr></thead>\n<tbody>\n" +
           snapshot.playerRows + "</tbody>\n</table>\n";
}

// Gives the body's class suffix, so kTeams yields "view_teams"; kAll, and any value the switch
// does not name, yields "all".
const char* ViewName(OverlayView view) {
    switch (view) {
        case OverlayView::kTeams: return "teams";
        case OverlayView::kPlayers: return "players";
        case OverlayView::kAll: break;
    }
    return "all";
}

// data-shown is the run id, a colon and the version: run "r1" at version 7 gives "r1:7". The
// script splits off the run before the colon and skips refetching the results when an event
// carries the same pair.
std::string ScriptTag(const CLiveSnapshot& snapshot, const std::string& query) {
    return "<script src=\"" + Attribute("/live.js" + query) + "\" data-shown=\"" +
           Attribute(snapshot.runId + ":" + std::to_string(snapshot.version)) + "\"></script>";
}

// Follows /events; reconnects by itself (the browser retries a dropped stream, and a stream that
// was refused or ended is opened again after a pause). The overlay swaps a table's rows only when
// they changed, so nothing flickers; the latest game's gains show while the body has the class
// "fresh", set only when a new game arrives while the page is open. The results page fetches the
// new page and replaces its content, keeping the games the viewer has opened.
constexpr std::string_view kLiveScript = R"JS((function () {
  'use strict';
  var script = document.currentScript;
  var query = location.search;
  var shown = script ? script.getAttribute('data-shown') : null;
  // What the page was served with: a game counted before the stream opens is still a new game.
  var run = shown ? shown.split(':')[0] : null;
  var count = document.getElementById('live_games');
  var games = count ? Number(count.textContent) : null;

  function replaceRows(id, rows) {
    var table = document.getElementById(id);
    if (!table || !table.tBodies.length) return;
    var body = table.tBodies[0];
    if (body.innerHTML !== rows) body.innerHTML = rows;
  }

  function showOverlay(data) {
    if (run === data.run && games !== null && data.games > games)
      document.body.classList.add('fresh');
    else if (run !== data.run || data.games !== games)
      document.body.classList.remove('fresh');
    run = data.run;
    games = data.games;
    replaceRows('live_teams', data.teams);
    replaceRows('live_players', data.players);
    var title = document.getElementById('live_title');
    if (title && title.textContent !== data.title) title.textContent = data.title;
    if (count && count.textContent !== String(data.games)) count.textContent = String(data.games);
    document.querySelectorAll('th.value').forEach(function (header) {
      if (header.textContent !== data.valueHeader) header.textContent = data.valueHeader;
    });
  }

  function toggle(plusminus, open) {
    var heading = plusminus.parentElement;
    var game = heading.nextElementSibling;
    if (!game || !game.matches('div.gamewrapper')) return;
    var results = null;
    for (var next = game.nextElementSibling; next; next = next.nextElementSibling) {
      if (next.matches('div.resultwrapper')) { results = next; break; }
      if (next.matches('h2.tp_lakename')) break;
    }
    game.style.display = open ? 'block' : 'none';
    if (results) results.style.display = open ? 'block' : 'none';
    plusminus.textContent = open ? '-' : '+';
  }

  var delegated = false;
  function showResults(page) {
    var content = document.getElementById('tp_content');
    var fresh = new DOMParser().parseFromString(page, 'text/html').getElementById('tp_content');
    if (!content || !fresh) return;
    var open = [];
    content.querySelectorAll('span.plusminus').forEach(function (plusminus, index) {
      if (plusminus.textContent === '-') open.push(index);
    });
    content.innerHTML = fresh.innerHTML;
    var plusminuses = content.querySelectorAll('span.plusminus');
    open.forEach(function (index) { if (plusminuses[index]) toggle(plusminuses[index], true); });
    if (!delegated) {
      // The page's own handlers went with the old content.
      delegated = true;
      content.addEventListener('click', function (event) {
        var plusminus = event.target.closest('span.plusminus');
        if (!plusminus) return;
        toggle(plusminus, plusminus.textContent === '+');
        event.preventDefault();
      });
    }
  }

  function onStandings(event) {
    var data = JSON.parse(event.data);
    if (document.getElementById('tp_content')) {
      var key = data.run + ':' + data.version;
      if (key === shown) return;
      fetch(location.pathname + query, { cache: 'no-store' })
        .then(function (response) { return response.ok ? response.text() : Promise.reject(response.status); })
        .then(function (page) { shown = key; showResults(page); })
        .catch(function () {});
    } else {
      showOverlay(data);
    }
  }

  function connect() {
    var source = new EventSource('/events' + query);
    source.addEventListener('standings', onStandings);
    source.onerror = function () {
      if (source.readyState === EventSource.CLOSED) setTimeout(connect, 2000);
    };
  }
  connect();
})();
)JS";

}  // namespace

// kTeams leaves out the player table and kPlayers the team table, while kAll has both. The ids
// live_title and live_games are the elements the script rewrites in place.
std::string OverlayPage(const CLiveSnapshot& snapshot, OverlayView view, const std::string& query) {
    std::string page = Head(snapshot.title, query);
    page += "<body id=\"live_overlay\" class=\"view_" + std::string(ViewName(view)) + "\">\n<div id=\"live_container\">\n";
    page += "<h1 id=\"live_title\">" + Text(snapshot.title) + "</h1>\n";
    // The label is written as UTF-8 bytes, matching the page's declared charset; the number is the
    // snapshot's games count, which the script reads back as its starting count.
    page += "<p id=\"live_count\">Pelej\xC3\xA4 pelattu: <span id=\"live_games\">" + std::to_string(snapshot.games) +
            "</span></p>\n";
    if (view != OverlayView::kPlayers) page += TeamTable(snapshot);
    if (view != OverlayView::kTeams) page += PlayerTable(snapshot);
    page += "</div>\n" + ScriptTag(snapshot, query) + "\n</body>\n</html>\n";
    return page;
}

// Copies the results page and inserts the script tag with a CRLF line end just before its last
// "</body>". A page without one gets the tag appended at its end.
std::string LiveResultsPage(const std::string& resultsPage, const CLiveSnapshot& snapshot, const std::string& query) {
    std::string page = resultsPage;
    const std::string tag = ScriptTag(snapshot, query) + "\r\n";
    // Searching from the end picks the closing tag of the document rather than any earlier
    // occurrence of the same text.
    const size_t end = page.rfind("</body>");
    page.insert(end == std::string::npos ? page.size() : end, tag);
    return page;
}

// The link texts are fixed strings and go in unescaped; each address gets the query, so "/results"
// with "?token=x" becomes "/results?token=x".
std::string IndexPage(const std::string& query) {
    std::string page = "<!DOCTYPE html>\n<html lang=\"fi\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"referrer\" content=\"no-referrer\">\n<title>Norvalo</title>\n</head>\n<body>\n<ul>\n";
    const std::pair<const char*, const char*> links[] = {
        {"/overlay", "Tilanne ja pistep\xC3\xB6rssi"}, {"/overlay/teams", "Tilanne"},
        {"/overlay/players", "Pistep\xC3\xB6rssi"},      {"/results", "Tulokset"},
        {"/standings.json", "JSON"}};
    // The addresses pass through Attribute, since the query comes from outside this function.
    for (const auto& [path, text] : links)
        page += "<li><a href=\"" + Attribute(path + query) + "\">" + text + "</a></li>\n";
    return page + "</ul>\n</body>\n</html>\n";
}

// The same script text serves the overlay and the results page, which it tells apart by whether a
// tp_content element exists.
std::string_view LiveScript() { return kLiveScript; }

}  // namespace norvalo
