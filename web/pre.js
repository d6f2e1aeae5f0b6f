// Runs inside the game's script before main: saved progress lives in the browser's IndexedDB. The
// data folder is read from it before the game starts and written back after each save.
(function () {
  var dir = '/home/web_user/.local/share/fistline';
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    ['/home/web_user/.local', '/home/web_user/.local/share', dir].forEach(function (d) {
      try { FS.mkdir(d); } catch (e) { /* already there */ }
    });
    FS.mount(IDBFS, {}, dir);
    addRunDependency('fistline-store');
    FS.syncfs(true, function (err) {
      if (err) console.warn('fistline: saved progress could not be read: ' + err);
      removeRunDependency('fistline-store');
    });
  });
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
})();
