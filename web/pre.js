// Runs inside the game's script before main: saved progress and recordings live in the browser's
// IndexedDB. Both folders are read from it before the game starts and written back after each
// save, when the page is hidden and when the session ends.
(function () {
  var dir = '/home/web_user/.local/share/fistline';
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    ['/home/web_user/.local', '/home/web_user/.local/share', dir, '/recordings', '/replay'].forEach(function (d) {
      try { FS.mkdir(d); } catch (e) { /* already there */ }
    });
    FS.mount(IDBFS, {}, dir);
    FS.mount(IDBFS, {}, '/recordings');
    addRunDependency('fistline-store');
    FS.syncfs(true, function (err) {
      if (err) console.warn('fistline: saved progress could not be read: ' + err);
      if (Module.fistlineReplay) loadReplay(Module.fistlineReplay);
      removeRunDependency('fistline-store');
    });
  });
  // The replay is a copy outside storage (the game only reads it): the recording of that name,
  // or else the site's own file.
  function loadReplay(name) {
    var to = '/replay/' + name + '.replay';
    try {
      FS.writeFile(to, FS.readFile('/recordings/' + name + '.replay'));
      return;
    } catch (e) { /* not recorded here */ }
    addRunDependency('fistline-replay');
    fetch('replays/' + name + '.replay').then(function (r) {
      if (!r.ok) throw new Error('HTTP ' + r.status);
      return r.arrayBuffer();
    }).then(function (b) { FS.writeFile(to, new Uint8Array(b)); }).catch(function (e) {
      console.warn('fistline: no recording "' + name + '" in this browser or on the site (' + e.message + ')');
    }).finally(function () { removeRunDependency('fistline-replay'); });
  }
  // One copy at a time; a save during a copy queues one more.
  var busy = false, again = false;
  Module.persistIdle = function () { return !busy && !again; };
  Module.fistlinePersist = function () {
    if (busy) { again = true; return; }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) console.error('fistline: saved progress could not be stored: ' + err);
      Module.persisted = (Module.persisted || 0) + 1;
      if (again) { again = false; Module.fistlinePersist(); }
    });
  };
  // A recording is written out every frame; a hidden page may be closed next.
  document.addEventListener('visibilitychange', function () {
    if (document.hidden && Module.fistlineRecord) Module.fistlinePersist();
  });
  // The text of recording NAME in this browser, or null.
  Module.fistlineRecording = function (name) {
    try { return FS.readFile('/recordings/' + name + '.replay', { encoding: 'utf8' }); } catch (e) { return null; }
  };
  // Ends the session as closing the window would; resolves once the recording is in storage (or
  // after 10 s, with what there is, when the session had already ended).
  Module.fistlineStopRecording = function () {
    var before = Module.persisted || 0, until = performance.now() + 10000;
    Module._fistline_quit();
    return new Promise(function (resolve) {
      (function wait() {
        if (((Module.persisted || 0) > before && Module.persistIdle()) || performance.now() > until)
          resolve(Module.fistlineRecording(Module.fistlineRecord));
        else setTimeout(wait, 50);
      })();
    });
  };
})();
