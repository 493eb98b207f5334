'use strict';
// node tokenize.js VOLPEX_BINARY SOURCE_DIR
//
// The grammar of editors/vscode loaded with vscode-textmate and
// vscode-oniguruma, as VS Code loads it, over every program of examples/,
// every ```basic block of README.md, every source of the golden cases and of
// the grammar's own tests: each line is tokenized whole, in time, and leaves
// no state to the next line (every kind of line ends at its line end); the
// programs of examples/ hold no token marked invalid. Every keyword of
// volpex's table is a keyword to the grammar, and to the .bas detection.
// The labels and constants the grammar finds where they are defined are
// those of volpex's cross-reference (-x), for the examples and the README's
// sources that translate without errors. The snippets, their placeholders
// filled in, translate without a message.
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const { loadGrammar, Checks, volpexKeywords, readmePrograms } = require('./lib');

const [volpex, rootArg] = process.argv.slice(2);
if (!volpex || !rootArg) {
  console.error('usage: node tokenize.js VOLPEX_BINARY SOURCE_DIR');
  process.exit(2);
}
const root = path.resolve(rootArg);
const program = path.resolve(volpex);
const checks = new Checks('grammar tokens');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'volpex-tokenize-'));
process.on('exit', () => fs.rmSync(work, { recursive: true, force: true }));

const has = (token, prefix) => token.scopes.some(s => s === prefix || s.startsWith(prefix + '.'));

function sources() {
  const list = [];
  const add = (name, text, kind) => list.push({ name, text, kind });
  for (const f of fs.readdirSync(path.join(root, 'examples')).filter(f => f.endsWith('.bas')).sort())
    add(`examples/${f}`, fs.readFileSync(path.join(root, 'examples', f), 'latin1'), 'example');
  for (const p of readmePrograms(root)) add(`README.md ${p.name} ${p.kind}`, p.text, p.kind === 'source' ? 'readme-source' : 'readme');
  const cases = path.join(root, 'tests', 'cases');
  for (const c of fs.readdirSync(cases).sort()) {
    const dir = path.join(cases, c, 'in');
    if (!fs.existsSync(dir)) continue;
    for (const f of fs.readdirSync(dir).filter(f => /\.bas$/i.test(f))) {
      const file = path.join(dir, f);
      if (fs.statSync(file).isFile() && fs.statSync(file).size < 1 << 20) add(`tests/cases/${c}/in/${f}`, fs.readFileSync(file, 'latin1'), 'case');
    }
  }
  const grammarTests = path.join(root, 'tests', 'editor', 'grammar');
  for (const f of fs.readdirSync(grammarTests).filter(f => f.endsWith('.vbas')).sort())
    add(`tests/editor/grammar/${f}`, fs.readFileSync(path.join(grammarTests, f), 'utf8'), 'grammar');
  return list;
}

// The names of a section (Labels, Variables, Constants) of volpex's
// cross-reference, upper case as it prints them.
function xrefSection(console, section) {
  const lines = console.split('\n');
  const at = lines.findIndex(l => l.startsWith(section + ' '));
  if (at < 0) return [];
  const names = [];
  for (const l of lines.slice(at + 1)) {
    if (l === '' || /^(Labels|Variables|Constants) /.test(l) || l.startsWith('* a label')) break;
    const m = /^[ *] (\S+)/.exec(l);
    if (m) names.push(m[1]);
  }
  return names;
}

function definitions(lines) {
  const labels = new Set(), constants = new Set();
  for (const l of lines)
    for (const t of l.tokens) {
      if (has(t, 'entity.name.label') && !has(t, 'entity.name.label.reference')) labels.add(t.text.toUpperCase());
      if (has(t, 'keyword.control.trace')) labels.add(t.text.toUpperCase());
      if (has(t, 'entity.name.constant')) constants.add(t.text.toUpperCase());
    }
  return { labels: [...labels].sort(), constants: [...constants].sort() };
}

(async () => {
  const grammar = await loadGrammar(root);
  let programs = 0;
  for (const s of sources()) {
    let lines;
    try {
      lines = grammar.tokenizeText(s.text);
    } catch (e) {
      checks.ok(false, `${s.name}: the tokenizer threw ${e.message}`);
      continue;
    }
    programs++;
    let bad = 0;
    lines.forEach((l, i) => {
      const where = `${s.name}:${i + 1}`;
      let at = 0;
      for (const t of l.tokens) {
        if (t.start !== at) bad += !checks.ok(false, `${where}: a gap in the tokens at ${at}`);
        at = t.end;
      }
      if (at < l.line.length) bad += !checks.ok(false, `${where}: the tokens end at ${at} of ${l.line.length}`);
      if (l.stoppedEarly) bad += !checks.ok(false, `${where}: tokenizing stopped at its time limit`);
      if (l.depth !== 1) bad += !checks.ok(false, `${where}: the line leaves a state of depth ${l.depth} to the next`);
      if (s.kind === 'example')
        for (const t of l.tokens)
          if (has(t, 'invalid')) bad += !checks.ok(false, `${where}: ${JSON.stringify(t.text)} is ${t.scopes.join(' ')}`);
    });
    checks.ok(bad === 0, `${s.name}: tokenized whole, line by line`);

    // The definitions against volpex's cross-reference.
    if (s.kind !== 'example' && s.kind !== 'readme-source') continue;
    const file = path.join(work, 'src.bas');
    fs.writeFileSync(file, s.text, 'latin1');
    const run = spawnSync(program, [file, '-x', '-oOUT.BAS'], { cwd: work, encoding: 'latin1' });
    const summary = /Errs (\d+), Warns/.exec(run.stdout);
    if (!summary || summary[1] !== '0' || !run.stdout.includes('\nCross-reference\n')) continue;
    const found = definitions(lines);
    checks.equal(found.labels, xrefSection(run.stdout, 'Labels').sort(), `${s.name}: the labels defined, as volpex -x lists them`);
    checks.equal(found.constants, xrefSection(run.stdout, 'Constants').sort(), `${s.name}: the constants defined, as volpex -x lists them`);
  }
  checks.ok(programs > 40, `the sources tokenized (${programs})`);

  // Every keyword of volpex's table, in upper and lower case.
  const keywords = volpexKeywords(root);
  checks.ok(keywords.length > 150, `keywords read from src/tables/keywords.cpp (${keywords.length})`);
  const expectKeyword = (word, line, at) => {
    const token = grammar.tokenizeText(line)[0].tokens.find(t => t.start === at);
    const kind = word === 'REM' ? 'comment.line.rem' : /^[ABGR]$/.test(word) ? 'variable.language' : null;
    const fine = token && token.text.length >= (kind === 'comment.line.rem' ? word.length : word.length) &&
      (kind ? has(token, kind) : ['keyword', 'support.function'].some(p => token.scopes.some(s => s.startsWith(p + '.'))));
    checks.ok(fine, `${JSON.stringify(line)}: ${word} is a keyword (${token ? token.scopes.join(' ') : 'no token'})`);
  };
  for (const word of keywords) {
    for (const w of [word, word.toLowerCase()]) {
      if (w === '?') expectKeyword(w, ' ? 1', 1);
      else expectKeyword(word, ` ${w} 1`, 1);
    }
  }
  for (let d = 0; d <= 9; d++) {
    expectKeyword('USR', ` X = USR${d}(0)`, 5);
    expectKeyword('DEFUSR', ` DEFUSR${d} = 0`, 1);
  }
  const { KEYWORDS } = require(path.join(root, 'editors', 'vscode', 'src', 'detect.js'));
  checks.equal([...KEYWORDS].sort(), keywords.filter(k => k !== '?').sort(), 'the keywords of the .bas detection are volpex\'s');

  // The snippets, their placeholders filled in with their defaults.
  const snippets = JSON.parse(fs.readFileSync(path.join(root, 'editors', 'vscode', 'snippets', 'volpex.json'), 'utf8'));
  for (const [name, snippet] of Object.entries(snippets)) {
    const defaults = {};
    const body = snippet.body.join('\n');
    for (const m of body.matchAll(/\$\{(\d+):([^}]*)\}/g)) defaults[m[1]] = m[2];
    const text = body.replace(/\$\{(\d+):([^}]*)\}/g, '$2').replace(/\$(\d+)/g, (_, n) => defaults[n] || '') + '\n';
    fs.writeFileSync(path.join(work, 'snippet.bas'), text);
    const run = spawnSync(program, ['snippet.bas', '-q', '-oSNIPPET.BAS'], { cwd: work, encoding: 'latin1' });
    checks.ok(run.status === 0 && run.stdout === '', `snippet ${name} translates without a message:\n${text}${run.stdout}`);
  }
  checks.done();
})().catch(e => {
  console.log(`FAIL: ${e.stack}`);
  process.exit(1);
});
