'use strict';
// What the editor tests in node share: the npm packages of editors/vscode
// (a test whose packages are missing skips, with status 77 and the reason),
// the grammar loaded as VS Code loads it, and the count of checks.
const fs = require('fs');
const path = require('path');

const SKIP = 77;

function skip(why) {
  console.log(`skipped: ${why}`);
  process.exit(SKIP);
}

// The folder of the npm packages: $VOLPEX_NODE_MODULES, else
// editors/vscode/node_modules of the source tree.
function nodeModules(root) {
  const folder = process.env.VOLPEX_NODE_MODULES || path.join(root, 'editors', 'vscode', 'node_modules');
  return folder;
}

function requirePackage(root, name) {
  const folder = path.join(nodeModules(root), name);
  if (!fs.existsSync(folder)) {
    skip(`the npm package ${name} is not installed in ${nodeModules(root)} (npm ci --prefix editors/vscode)`);
  }
  return require(folder);
}

async function loadGrammar(root) {
  const oniguruma = requirePackage(root, 'vscode-oniguruma');
  const textmate = requirePackage(root, 'vscode-textmate');
  const wasm = fs.readFileSync(path.join(nodeModules(root), 'vscode-oniguruma', 'release', 'onig.wasm'));
  await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
  const file = path.join(root, 'editors', 'vscode', 'syntaxes', 'volpex.tmLanguage.json');
  const registry = new textmate.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: sources => new oniguruma.OnigScanner(sources),
      createOnigString: text => new oniguruma.OnigString(text),
    }),
    loadGrammar: async () => textmate.parseRawGrammar(fs.readFileSync(file, 'utf8'), file),
  });
  const grammar = await registry.loadGrammar('source.volpex');
  // The tokens of a text's lines: [{text, scopes}] a line, each line from
  // the state the line before left.
  grammar.tokenizeText = text => {
    let state = textmate.INITIAL;
    return text.split(/\r\n|\r|\n/).map(line => {
      const result = grammar.tokenizeLine(line, state, 1000);
      state = result.ruleStack;
      return {
        line,
        stoppedEarly: result.stoppedEarly,
        depth: state.depth,
        tokens: result.tokens.map(t => ({ start: t.startIndex, end: t.endIndex, text: line.slice(t.startIndex, t.endIndex), scopes: t.scopes })),
      };
    });
  };
  return grammar;
}

// Checks: each one counted, a failure printed with what was expected.
class Checks {
  constructor(name) {
    this.name = name;
    this.passed = 0;
    this.failed = 0;
  }
  ok(condition, what) {
    if (condition) this.passed++;
    else {
      this.failed++;
      console.log(`FAIL: ${what}`);
    }
    return condition;
  }
  equal(actual, expected, what) {
    const a = JSON.stringify(actual), e = JSON.stringify(expected);
    return this.ok(a === e, `${what}\n    expected ${e}\n    actual   ${a}`);
  }
  done() {
    console.log(`${this.name}: ${this.passed} passed, ${this.failed} failed`);
    process.exit(this.failed === 0 ? 0 : 1);
  }
}

// The keywords volpex knows (its table datav in src/tables/keywords.cpp),
// without the entry "" and the list of reserved pairs after the first "\".
function volpexKeywords(root) {
  const text = fs.readFileSync(path.join(root, 'src', 'tables', 'keywords.cpp'), 'utf8');
  const table = text.slice(text.indexOf('datav[DATAV_SIZE]'));
  const words = [];
  for (const m of table.matchAll(/"((?:[^"\\]|\\.)*)"/g)) {
    if (m[1] === '\\\\') break;
    if (m[1] !== '') words.push(m[1]);
  }
  return [...new Set(words)];
}

// The programs of README.md's ```basic blocks, each with the name of its
// <!-- example: NAME KIND --> mark (when it has one).
function readmePrograms(root) {
  const text = fs.readFileSync(path.join(root, 'README.md'), 'utf8');
  const programs = [];
  const re = /(?:<!-- example: (\S+) (\S+) -->\n)?```basic\n([\s\S]*?)```/g;
  for (const m of text.matchAll(re)) programs.push({ name: m[1] || `block ${programs.length + 1}`, kind: m[2] || '', text: m[3] });
  return programs;
}

module.exports = { SKIP, skip, nodeModules, requirePackage, loadGrammar, Checks, volpexKeywords, readmePrograms };
