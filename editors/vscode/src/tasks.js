'use strict';
// The tasks that run volpex on a source with -e, so that the problem matcher
// $volpex (package.json) puts every message into the Problems panel, and the
// commands that run them on the active editor's file.
const vscode = require('vscode');
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');

const TYPE = 'volpex';
const ACTIONS = {
  translate: { name: 'translate', command: 'volpex.translate' },
  disk: { name: 'translate onto the disk image', command: 'volpex.translateOntoDisk' },
  cassette: { name: 'translate onto a cassette', command: 'volpex.translateOntoCassette' },
};

function settings(uri) {
  const c = vscode.workspace.getConfiguration('volpex', uri);
  return {
    program: c.get('program', 'volpex'),
    outputFolder: c.get('outputFolder', 'coco'),
    diskImage: c.get('diskImage', 'PROGRAMS.DSK'),
    cassette: c.get('cassette', 'cas'),
    arguments: c.get('arguments', []),
  };
}

// The run for a source (a full path): the program, its arguments and the
// folder to make first. The output is NAME.BAS in the output folder for a
// source NAME.vbas (or NAME.bas), in upper case as the CoCo names files.
function plan(source, action, s) {
  const folder = path.resolve(path.dirname(source), s.outputFolder || '.');
  const name = path.basename(source, path.extname(source)).toUpperCase();
  const args = [source, '-e', '-o' + path.join(folder, name + '.BAS')];
  if (action === 'disk') args.push('-d' + path.resolve(folder, s.diskImage));
  if (action === 'cassette') args.push('-c' + path.join(folder, name + (s.cassette === 'wav' ? '.WAV' : '.CAS')));
  args.push(...s.arguments);
  return { program: s.program, args, cwd: path.dirname(source), folder };
}

// Console text for the terminal: its line ends as CR LF, and a control
// character of a message (volpex reports them) shown as ^X, not obeyed.
function forTerminal(text) {
  return text
    .replace(/\r?\n/g, '\n')
    .replace(/[\x00-\x08\x0b-\x1f\x7f]/g, c => '^' + String.fromCharCode(c.charCodeAt(0) ^ 0x40))
    .replace(/\n/g, '\r\n');
}

// A terminal that runs one translation (none when run is undefined) and
// closes with volpex's status.
class Translation {
  constructor(run) {
    this.run = run;
    this.written = new vscode.EventEmitter();
    this.closed = new vscode.EventEmitter();
    this.onDidWrite = this.written.event;
    this.onDidClose = this.closed.event;
  }

  open() {
    if (!this.run) {
      this.finish('volpex: no program to translate: open it in the editor, or name it in the task\'s "file"\n', 2);
      return;
    }
    const { program, args, cwd, folder } = this.run;
    this.written.fire(forTerminal(`> ${[program, ...args].map(quote).join(' ')}\n`));
    try {
      fs.mkdirSync(folder, { recursive: true });
    } catch (e) {
      this.finish(`volpex: cannot make the output folder ${folder}: ${e.message}\n`, 2);
      return;
    }
    this.child = childProcess.spawn(program, args, { cwd });
    for (const stream of [this.child.stdout, this.child.stderr]) {
      stream.setEncoding('utf8');
      stream.on('data', text => this.written.fire(forTerminal(text)));
    }
    this.child.on('error', e => {
      const why = e.code === 'ENOENT' ? `${program} was not found: install volpex, or set volpex.program to its path` : e.message;
      this.finish(`volpex: ${why}\n`, 127);
    });
    this.child.on('close', status => this.finish('', status === null ? 1 : status));
  }

  finish(text, status) {
    if (this.done) return;
    this.done = true;
    if (text) this.written.fire(forTerminal(text));
    this.closed.fire(status);
  }

  close() {
    if (this.child && !this.done) this.child.kill();
  }
}

function quote(arg) {
  return /^[\w@%+=:,./\\-]+$/.test(arg) ? arg : `"${arg}"`;
}

// The source of a task: its definition's file (relative to the workspace
// folder), else the active editor's file.
function sourceOf(definition, scope) {
  if (definition.file) {
    const base = scope && scope.uri ? scope.uri.fsPath : process.cwd();
    return path.resolve(base, definition.file);
  }
  const editor = vscode.window.activeTextEditor;
  if (!editor || editor.document.isUntitled || editor.document.uri.scheme !== 'file') return undefined;
  return editor.document.uri.fsPath;
}

function makeTask(definition, scope) {
  const action = ACTIONS[definition.action] ? definition.action : 'translate';
  const execution = new vscode.CustomExecution(async resolved => {
    const source = sourceOf(resolved || definition, scope);
    return new Translation(source ? plan(source, action, settings(vscode.Uri.file(source))) : undefined);
  });
  const task = new vscode.Task(definition, scope || vscode.TaskScope.Workspace, ACTIONS[action].name, TYPE, execution, '$volpex');
  if (action === 'translate') task.group = vscode.TaskGroup.Build;
  return task;
}

// Runs a task on the active editor's file, saved first.
async function translateActive(action) {
  const editor = vscode.window.activeTextEditor;
  if (!editor || editor.document.isUntitled) {
    vscode.window.showErrorMessage('volpex: save the program in a file first.');
    return;
  }
  const document = editor.document;
  if (document.isDirty && !(await document.save())) return;
  const folder = vscode.workspace.getWorkspaceFolder(document.uri);
  const definition = { type: TYPE, action, file: document.uri.fsPath };
  if (!folder) {
    // A task needs a folder: without one the run goes to a terminal of its own.
    const run = plan(document.uri.fsPath, action, settings(document.uri));
    vscode.window.createTerminal({ name: 'volpex', pty: new Translation(run) }).show();
    vscode.window.showInformationMessage('volpex: open the program\'s folder to see the messages in the Problems panel.');
    return;
  }
  await vscode.tasks.executeTask(makeTask(definition, folder));
}

function register() {
  const provider = {
    provideTasks: () => Object.keys(ACTIONS).map(action => makeTask({ type: TYPE, action })),
    resolveTask: task => (task.definition.type === TYPE ? makeTask(task.definition, task.scope) : undefined),
  };
  return [
    vscode.tasks.registerTaskProvider(TYPE, provider),
    ...Object.entries(ACTIONS).map(([action, a]) => vscode.commands.registerCommand(a.command, () => translateActive(action))),
  ];
}

module.exports = { register, plan, forTerminal, ACTIONS };
