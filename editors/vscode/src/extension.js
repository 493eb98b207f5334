'use strict';
// The volpex extension: the dialect's language (grammar, configuration and
// snippets are in package.json), the tasks that translate a program, the
// .bas files whose first lines show the dialect opened as it, and the
// language client of `volpex --lsp` when volpex is found.
//
// Each feature is a module whose register(context) returns its disposables,
// and whose deactivate(), when it has one, is waited for at the end.
const vscode = require('vscode');
const { isDialect, LINES_LOOKED_AT } = require('./detect');
const tasks = require('./tasks');
const { languageClient } = require('./client');

const LANGUAGE = 'volpex';

// A .bas file that no other extension claims (plain text) is set to the
// dialect when its first lines show it.
const detection = {
  register() {
    const look = document => {
      if (document.languageId !== 'plaintext' || !/\.bas$/i.test(document.fileName)) return;
      if (!vscode.workspace.getConfiguration('volpex', document.uri).get('detectBas', true)) return;
      const lines = [];
      for (let i = 0; i < Math.min(document.lineCount, LINES_LOOKED_AT); i++) lines.push(document.lineAt(i).text);
      if (isDialect(lines)) vscode.languages.setTextDocumentLanguage(document, LANGUAGE);
    };
    vscode.workspace.textDocuments.forEach(look);
    return [vscode.workspace.onDidOpenTextDocument(look)];
  },
};

const FEATURES = [detection, tasks, languageClient];

function activate(context) {
  for (const feature of FEATURES) context.subscriptions.push(...feature.register(context));
}

function deactivate() {
  return Promise.all(FEATURES.filter(f => f.deactivate).map(f => f.deactivate()));
}

module.exports = { activate, deactivate };
