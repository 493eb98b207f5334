'use strict';
// The language client: `volpex --lsp` started with the npm package
// vscode-languageclient for the files of the dialect, when the program of
// the setting volpex.program is found (a bare name on the PATH, or a path).
// Without it, the extension keeps its tasks alone.
const vscode = require('vscode');
const fs = require('fs');
const path = require('path');

// The program's full path, or undefined. A name with a folder in it is taken
// as it is; a bare name is looked up in the PATH's folders (on Windows with
// the endings of PATHEXT too).
function findProgram(program, env = process.env, platform = process.platform) {
  if (!program) return undefined;
  const runnable = file => {
    try {
      if (!fs.statSync(file).isFile()) return false;
      if (platform !== 'win32') fs.accessSync(file, fs.constants.X_OK);
      return true;
    } catch {
      return false;
    }
  };
  const endings = platform === 'win32' ? [''].concat((env.PATHEXT || '.EXE;.CMD;.BAT').split(';').filter(Boolean)) : [''];
  const candidates = file => endings.map(e => file + e);
  if (program.includes('/') || (platform === 'win32' && program.includes('\\'))) {
    return candidates(path.resolve(program)).find(runnable);
  }
  const folders = (env.PATH || env.Path || '').split(platform === 'win32' ? ';' : ':').filter(Boolean);
  for (const folder of folders) {
    const found = candidates(path.join(folder, program)).find(runnable);
    if (found) return found;
  }
  return undefined;
}

let client;

const languageClient = {
  register() {
    const program = vscode.workspace.getConfiguration('volpex').get('program', 'volpex');
    const command = findProgram(program);
    if (!command) return []; // tasks alone: their runs say that volpex is missing
    let lc;
    try {
      lc = require('vscode-languageclient/node');
    } catch {
      return []; // the package is not there (an extension packed without it)
    }
    client = new lc.LanguageClient(
      'volpex',
      'volpex language server',
      { command, args: ['--lsp'], transport: lc.TransportKind.stdio },
      { documentSelector: [{ language: 'volpex' }] },
    );
    client.start();
    return [{ dispose() {} }]; // stopped by deactivate, which waits for it
  },
  deactivate() {
    const running = client;
    client = undefined;
    return running ? running.stop() : undefined;
  },
};

module.exports = { languageClient, findProgram };
