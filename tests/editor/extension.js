'use strict';
// node extension.js VOLPEX_BINARY SOURCE_DIR
//
// The VS Code extension's code (editors/vscode/src) run in node against a
// stand-in for the vscode module that records what the extension asks of it:
// activation registers the commands and the task provider that package.json
// names; a .bas file in plain text whose first lines show the dialect is set
// to it, and others are not; the three tasks run the real volpex in their
// terminal, which makes the output folder and shows every message in the
// lines the problem matcher reads, and the translation, the disk image and
// the cassette file are where the settings put them; a volpex that cannot be
// found is said so; the command saves the file first. Without volpex on the
// PATH no language client starts (the tasks alone); with it, the client of
// vscode-languageclient (a stand-in that records it) is made for the dialect
// with `volpex --lsp`, which answers a session driven by vscode-jsonrpc, and
// deactivation stops it.
const fs = require('fs');
const os = require('os');
const path = require('path');
const Module = require('module');
const { Checks, nodeModules, requirePackage } = require('./lib');

const [volpexArg, rootArg] = process.argv.slice(2);
if (!volpexArg || !rootArg) {
  console.error('usage: node extension.js VOLPEX_BINARY SOURCE_DIR');
  process.exit(2);
}
const volpex = path.resolve(volpexArg);
const root = path.resolve(rootArg);
const extensionDir = path.join(root, 'editors', 'vscode');
const manifest = JSON.parse(fs.readFileSync(path.join(extensionDir, 'package.json'), 'utf8'));
const checks = new Checks('extension');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'volpex-extension-'));
process.on('exit', () => fs.rmSync(work, { recursive: true, force: true }));

// --- the stand-in for vscode -------------------------------------------------
const recorded = { commands: {}, providers: {}, languageSet: [], executed: [], terminals: [], messages: [] };
let settings = {};
const listeners = { open: [] };
class EventEmitter {
  constructor() {
    this.handlers = [];
    this.event = handler => this.handlers.push(handler);
  }
  fire(value) {
    this.handlers.forEach(h => h(value));
  }
}
const disposable = () => ({ dispose() {} });
const vscode = {
  EventEmitter,
  Uri: { file: p => ({ fsPath: p, scheme: 'file' }) },
  TaskScope: { Workspace: 'workspace', Global: 'global' },
  TaskGroup: { Build: 'build' },
  CustomExecution: class {
    constructor(callback) {
      this.callback = callback;
    }
  },
  Task: class {
    constructor(definition, scope, name, source, execution, problemMatchers) {
      Object.assign(this, { definition, scope, name, source, execution, problemMatchers: [].concat(problemMatchers) });
    }
  },
  workspace: {
    textDocuments: [],
    workspaceFolders: undefined,
    getConfiguration: () => ({ get: (key, fallback) => (key in settings ? settings[key] : fallback) }),
    onDidOpenTextDocument: handler => (listeners.open.push(handler), disposable()),
    getWorkspaceFolder: () => vscode.workspace.workspaceFolders && vscode.workspace.workspaceFolders[0],
  },
  languages: { setTextDocumentLanguage: (document, language) => recorded.languageSet.push([document.fileName, language]) },
  window: {
    activeTextEditor: undefined,
    showErrorMessage: m => recorded.messages.push(m),
    showInformationMessage: m => recorded.messages.push(m),
    createTerminal: options => (recorded.terminals.push(options), { show() {} }),
  },
  commands: { registerCommand: (id, run) => ((recorded.commands[id] = run), disposable()) },
  tasks: {
    registerTaskProvider: (type, provider) => ((recorded.providers[type] = provider), disposable()),
    executeTask: async task => (recorded.executed.push(task), {}),
  },
};
// The stand-in for vscode-languageclient/node: what the extension made of it.
const clients = [];
const languageclient = {
  TransportKind: { stdio: 0 },
  LanguageClient: class {
    constructor(id, name, serverOptions, clientOptions) {
      Object.assign(this, { id, name, serverOptions, clientOptions, started: false, stopped: false });
      clients.push(this);
    }
    start() {
      this.started = true;
      return Promise.resolve();
    }
    stop() {
      this.stopped = true;
      return Promise.resolve();
    }
  },
};
const STAND_INS = { vscode, 'vscode-languageclient/node': languageclient };
const resolve = Module._resolveFilename;
Module._resolveFilename = function (request, ...rest) {
  return request in STAND_INS ? request : resolve.call(this, request, ...rest);
};
for (const [name, exports] of Object.entries(STAND_INS)) require.cache[name] = { id: name, filename: name, loaded: true, exports };
// No volpex on the PATH at the first activation.
const emptyFolder = fs.mkdtempSync(path.join(os.tmpdir(), 'volpex-no-path-'));
process.on('exit', () => fs.rmSync(emptyFolder, { recursive: true, force: true }));
process.env.PATH = emptyFolder;

// A session of the server the client was given, driven by vscode-jsonrpc.
async function serverSession(serverOptions) {
  requirePackage(root, 'vscode-jsonrpc'); // skips the test when it is not installed
  const jsonrpc = require(path.join(nodeModules(root), 'vscode-jsonrpc', 'node'));
  const child = require('child_process').spawn(serverOptions.command, serverOptions.args, { stdio: ['pipe', 'pipe', 'inherit'] });
  const exited = new Promise(done => child.on('exit', code => done(code)));
  const connection = jsonrpc.createMessageConnection(new jsonrpc.StreamMessageReader(child.stdout), new jsonrpc.StreamMessageWriter(child.stdin));
  const diagnostics = new Promise(done => connection.onNotification('textDocument/publishDiagnostics', done));
  connection.listen();
  const init = await connection.sendRequest('initialize', { processId: process.pid, rootUri: null, capabilities: {} });
  connection.sendNotification('initialized', {});
  const uri = 'file:///tmp/guess.vbas';
  connection.sendNotification('textDocument/didOpen', { textDocument: { uri, languageId: 'volpex', version: 1, text: 'TOP PRINT 1\n GOTO TOPP\n' } });
  const published = await diagnostics;
  const hover = await connection.sendRequest('textDocument/hover', { textDocument: { uri }, position: { line: 0, character: 1 } });
  await connection.sendRequest('shutdown');
  connection.sendNotification('exit');
  const status = await exited;
  connection.dispose();
  return { init, published, hover, status };
}

function document(file, text, languageId) {
  const lines = text.split('\n');
  return {
    fileName: file,
    uri: vscode.Uri.file(file),
    languageId,
    isUntitled: false,
    isDirty: false,
    lineCount: lines.length,
    lineAt: i => ({ text: lines[i] }),
    save: async function () {
      this.saved = true;
      this.isDirty = false;
      return true;
    },
  };
}

// Runs a task's terminal to its end: its text and status.
function runTerminal(terminal) {
  return new Promise(done => {
    let text = '';
    terminal.onDidWrite(t => (text += t));
    terminal.onDidClose(status => done({ text, status }));
    terminal.open();
  });
}

(async () => {
  const extension = require(path.join(extensionDir, manifest.main));
  const context = { subscriptions: [] };
  const dialect = document(path.join(work, 'old.bas'), '#CONSTANT LIVES = 3\nSTART PRINT LIVES\n', 'plaintext');
  vscode.workspace.textDocuments = [dialect];
  extension.activate(context);

  const commands = manifest.contributes.commands.map(c => c.command).sort();
  checks.equal(Object.keys(recorded.commands).sort(), commands, 'activation registers the commands of package.json');
  checks.equal(Object.keys(recorded.providers), manifest.contributes.taskDefinitions.map(d => d.type), 'and a task provider for the task type of package.json');
  checks.ok(context.subscriptions.length === commands.length + 2, `and hands back what it registered (${context.subscriptions.length})`);
  checks.ok(manifest.activationEvents.includes('onTaskType:volpex') && manifest.activationEvents.includes('onLanguage:plaintext'),
    'it is activated for its tasks and for plain-text files');

  // The .bas detection: the document open at activation, then those opened.
  const open = (name, text, language = 'plaintext') => listeners.open.forEach(l => l(document(path.join(work, name), text, language)));
  open('labels.bas', "' A GAME\nMAIN_LOOP GOSUB DRAW_BOARD\n GOTO MAIN_LOOP\n");
  open('numbered.bas', '10 PRINT "HELLO"\n20 GOTO 10\n');
  open('qbasic.bas', 'DECLARE SUB Show ()\nCLS\nPRINT "HI"\nSUB Show\nEND SUB\n');
  open('vb.bas', 'Attribute VB_Name = "Module1"\nOption Explicit\n');
  open('claimed.bas', 'START PRINT 1\n', 'vb');
  open('other.txt', 'START PRINT 1\n');
  open('late.bas', Array(60).fill(' PRINT 1').join('\n') + '\nLATE_LABEL PRINT 2\n');
  settings = { detectBas: false };
  open('off.bas', 'START PRINT 1\n');
  settings = {};
  checks.equal(recorded.languageSet.map(([f, l]) => [path.basename(f), l]), [['old.bas', 'volpex'], ['labels.bas', 'volpex']],
    'the .bas files set to the dialect: only those in plain text whose first 50 lines show it');

  // The tasks.
  const provider = recorded.providers.volpex;
  const tasks = provider.provideTasks();
  checks.equal(tasks.map(t => [t.definition.action, t.name, t.group || null, t.problemMatchers]), [
    ['translate', 'translate', 'build', ['$volpex']],
    ['disk', 'translate onto the disk image', null, ['$volpex']],
    ['cassette', 'translate onto a cassette', null, ['$volpex']],
  ], 'the provided tasks, each with the problem matcher $volpex, the translation in the build group');
  checks.ok(manifest.contributes.problemMatchers.some(m => m.name === 'volpex'), 'package.json contributes the problem matcher $volpex');

  const source = path.join(work, 'src', 'guess.vbas');
  fs.mkdirSync(path.dirname(source));
  fs.writeFileSync(source, 'TOP INPUT "NAME"; A$\n IF A$ = "" THEN TOPP\n PRINT "A\x1bB"\n GOTO TOP\n');
  const messages = [
    `${source}:2: warning: Jump target is not a label - TOPP`,
    `${source}:3: note:  PRINT "A^[B"`,
    `${source}:3:10: note: 27 at 10`,
  ];
  const regexp = new RegExp(manifest.contributes.problemMatchers[0].pattern.regexp);
  const problems = text => text.split('\r\n').filter(l => regexp.test(l));

  // No editor: the task says what is missing.
  let run = await runTerminal(await tasks[0].execution.callback(tasks[0].definition));
  checks.ok(run.status === 2 && /no program to translate/.test(run.text), `with no file open the task says so: ${JSON.stringify(run.text)}`);

  vscode.window.activeTextEditor = { document: document(source, '', 'volpex') };
  settings = { program: volpex };
  run = await runTerminal(await tasks[0].execution.callback(tasks[0].definition));
  checks.equal(problems(run.text), messages, 'translate: the problems in the terminal, a control character shown as ^[');
  checks.ok(run.status === 0, `translate: volpex's status (${run.status})`);
  checks.ok(!/[\x00-\x08\x0b-\x1f]/.test(run.text.replace(/\r\n/g, '')) && !/[^\r]\n/.test(run.text), 'the terminal gets CR LF and no control character');
  checks.ok(fs.existsSync(path.join(work, 'src', 'coco', 'GUESS.BAS')), 'the output folder coco is made beside the source, with GUESS.BAS in it');
  checks.ok(run.text.startsWith(`> ${volpex} ${source} -e -o${path.join(work, 'src', 'coco', 'GUESS.BAS')}`), `the command is shown first: ${run.text.split('\r\n')[0]}`);

  run = await runTerminal(await tasks[1].execution.callback(tasks[1].definition));
  const disk = path.join(work, 'src', 'coco', 'PROGRAMS.DSK');
  checks.ok(run.status === 0 && fs.existsSync(disk) && fs.statSync(disk).size === 161280, 'disk: the program put on coco/PROGRAMS.DSK');
  checks.ok(/GUESS\.BAS put on .*PROGRAMS\.DSK/.test(run.text), 'disk: volpex says where it went');

  settings = { program: volpex, outputFolder: path.join(work, 'tapes'), cassette: 'wav', arguments: ['-q'] };
  run = await runTerminal(await tasks[2].execution.callback(tasks[2].definition));
  checks.ok(run.status === 0 && fs.existsSync(path.join(work, 'tapes', 'GUESS.WAV')), 'cassette: GUESS.WAV in the output folder of the settings');
  checks.ok(!run.text.includes('Pass 1'), 'the switches of volpex.arguments are passed (-q)');

  // A task of tasks.json names its file, relative to the workspace folder.
  const named = provider.resolveTask({ definition: { type: 'volpex', action: 'translate', file: 'src/guess.vbas' }, scope: { uri: { fsPath: work } } });
  settings = { program: volpex, arguments: ['-s'] };
  run = await runTerminal(await named.execution.callback(named.definition));
  checks.ok(run.status === 1 && problems(run.text).length === 3, `a task of tasks.json with its file and -s: status ${run.status}`);
  checks.equal(provider.resolveTask({ definition: { type: 'shell' } }), undefined, 'a task of another type is not resolved');

  settings = { program: path.join(work, 'no-such-volpex') };
  run = await runTerminal(await tasks[0].execution.callback(tasks[0].definition));
  checks.ok(run.status === 127 && /was not found: install volpex, or set volpex.program/.test(run.text), `a missing volpex is said so: ${JSON.stringify(run.text.split('\r\n').slice(1))}`);

  // The commands: save first, then run the task (in a terminal of its own
  // when no folder is open).
  settings = { program: volpex };
  const editorDocument = document(source, '', 'volpex');
  editorDocument.isDirty = true;
  vscode.window.activeTextEditor = { document: editorDocument };
  vscode.workspace.workspaceFolders = [{ uri: { fsPath: work }, name: 'work' }];
  await recorded.commands['volpex.translateOntoDisk']();
  checks.ok(editorDocument.saved, 'the command saves the file first');
  checks.equal(recorded.executed.map(t => [t.definition.action, t.definition.file, t.problemMatchers]), [['disk', source, ['$volpex']]], 'and runs its task on it');
  vscode.workspace.workspaceFolders = undefined;
  await recorded.commands['volpex.translate']();
  checks.ok(recorded.terminals.length === 1 && recorded.terminals[0].pty && recorded.messages.some(m => /open the program's folder/.test(m)),
    'without a folder the command runs in a terminal, and says that the Problems panel wants one');

  // The language client: none without volpex on the PATH (above), one with it.
  checks.equal(clients.length, 0, 'without volpex on the PATH no language client starts, the tasks alone');
  await extension.deactivate();
  const bin = fs.mkdtempSync(path.join(os.tmpdir(), 'volpex-path-'));
  process.on('exit', () => fs.rmSync(bin, { recursive: true, force: true }));
  fs.symlinkSync(volpex, path.join(bin, 'volpex'));
  process.env.PATH = `${emptyFolder}${path.delimiter}${bin}`;
  settings = {};
  const again = { subscriptions: [] };
  extension.activate(again);
  checks.ok(again.subscriptions.length === commands.length + 3, `with volpex on the PATH activation also hands back the client (${again.subscriptions.length})`);
  checks.equal(clients.map(c => [c.id, c.serverOptions.command, c.serverOptions.args, c.clientOptions.documentSelector, c.started]),
    [['volpex', path.join(bin, 'volpex'), ['--lsp'], [{ language: 'volpex' }], true]],
    'the client runs volpex --lsp, found on the PATH, for the files of the dialect');
  const session = await serverSession(clients[0].serverOptions);
  checks.ok(session.init.capabilities.hoverProvider && session.init.capabilities.renameProvider.prepareProvider,
    `the server it starts answers initialize: ${JSON.stringify(session.init.capabilities)}`);
  checks.equal(session.published.diagnostics.map(d => [d.range.start.line, d.range.start.character, d.range.end.character, d.message]),
    [[1, 6, 10, 'Jump target is not a label - TOPP']], 'and publishes the diagnostics of the file it is given');
  checks.equal(session.hover.contents.value, 'label TOP: line 1 of the output', 'and answers a hover');
  checks.equal(session.status, 0, 'and ends with status 0 after shutdown and exit');
  await extension.deactivate();
  checks.ok(clients[0].stopped, 'deactivation stops the client');
  settings = { program: path.join(work, 'no-such-volpex') };
  extension.activate({ subscriptions: [] });
  checks.equal(clients.length, 1, 'a volpex.program that names no program starts no client');
  checks.done();
})().catch(e => {
  console.log(`FAIL: ${e.stack}`);
  process.exit(1);
});
