'use strict';
// node problem_matcher.js VOLPEX_BINARY SOURCE_DIR
//
// The problem matcher of the VS Code extension ($volpex in
// editors/vscode/package.json) is the README's, and its regular expression,
// as VS Code runs it, finds every message of -e and nothing else: volpex
// translates sources full of mistakes (errors and warnings of both passes,
// the notes of a control character with its column, fatal stops, a source
// path in Windows' form and one with a blank and a colon) with -e and
// without; a console line that -e leaves as it is must not match, and each
// line that -e writes in the editor form must, with the source path as given,
// the line and text of the plain message, the column of a note, and as many
// errors and warnings as the summary counts.
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const { Checks } = require('./lib');

const [volpexArg, rootArg] = process.argv.slice(2);
if (!volpexArg || !rootArg) {
  console.error('usage: node problem_matcher.js VOLPEX_BINARY SOURCE_DIR');
  process.exit(2);
}
const volpex = path.resolve(volpexArg);
const root = path.resolve(rootArg);
const checks = new Checks('problem matcher');

const manifest = JSON.parse(fs.readFileSync(path.join(root, 'editors', 'vscode', 'package.json'), 'utf8'));
const matcher = manifest.contributes.problemMatchers.find(m => m.name === 'volpex');
checks.ok(matcher, 'package.json contributes the problem matcher volpex');
const pattern = matcher.pattern;

// The README's fragment: the "problemMatcher" block of the section Messages
// in an editor.
const readme = fs.readFileSync(path.join(root, 'README.md'), 'utf8');
const fragment = /"problemMatcher": (\{[\s\S]*?\n\})/.exec(readme);
checks.ok(fragment, 'README.md shows a "problemMatcher" fragment');
if (fragment) {
  const theirs = JSON.parse(fragment[1]);
  checks.equal(pattern, theirs.pattern, 'the pattern of package.json is the README\'s');
  checks.equal(matcher.owner, theirs.owner, 'the owner of package.json is the README\'s');
}
for (const task of ['volpex.translate'])
  checks.ok(manifest.contributes.commands.some(c => c.command === task), `package.json contributes the command ${task}`);

// VS Code runs the pattern as a JavaScript regular expression on each line.
const regexp = new RegExp(pattern.regexp);

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'volpex-matcher-'));
process.on('exit', () => fs.rmSync(work, { recursive: true, force: true }));
fs.mkdirSync(path.join(work, 'games'));
fs.mkdirSync(path.join(work, 'my games:2'));

const mistakes = [
  'START PRINT "HELLO',
  'START PRINT "AGAIN"',
  'SCORE$ PRINT 1',
  ' PRINT "CAF\xc9"',
  ' POKE &HFF22,&O78',
  ' X=&Z1',
  ' PRINT "A\x1bB": PRINT "\x07"',
  'PRINT "FORGOT TO INDENT"',
  ' GOSUB DRAW_BORAD: FOR I=1TO10: NEXT I',
  ' IF CHOICE=3 THEN100',
  'LIVES = 3',
  ' PRINT START; "MAX 5 BOXES$"',
  ' COLOR = 3: DRAW "bm10,10"',
  '10 PRINT "OLD"',
  ' GOTO 77',
  '#CONSTANT SPEED = 4',
  '#CONSTANT TOP = 10 20',
  '#CONSTANT LIVES$ = 3',
  '#CONSTANT SPEED = 9',
  '#CONSTANT HUGE = 1E30 * 1E30',
  ' PRINT LATE',
  '#CONSTANT LATE = SPEED * 2',
  '#constant slow = 1',
  ` PRINT "${'X'.repeat(300)}"`,
  ' END',
];
const sources = [
  // [path as given, text]
  ['games/mistakes.bas', mistakes.join('\n') + '\n'],
  ['C:\\games\\guess.bas', 'TOP INPUT "NAME"; A$\n IF A$ = "" THEN TOPP\n COLOR = 3\n GOTO TOP\n'],
  [path.join(work, 'my games:2', 'a:1.bas'), 'A PRINT "\x01"\n GOTO B\n'],
  ['too_long.bas', ` PRINT 1\n PRINT "${'Y'.repeat(5000)}"\n PRINT 3\n`],
  ['names.bas', Array.from({ length: 920 }, (_, i) => ` N${i} = ${i}`).join('\n') + '\n'],
];

let matched = 0, notes = 0, columns = 0, fatal = 0, windows = 0;
for (const [given, text] of sources) {
  fs.writeFileSync(path.resolve(work, given), Buffer.from(text, 'latin1'));
  const run = flags => spawnSync(volpex, [given, ...flags, '-oOUT.BAS'], { cwd: work, encoding: 'latin1' }).stdout.split('\n');
  const plain = run([]), editor = run(['-e']);
  if (!checks.equal(editor.length, plain.length, `${given}: -e writes as many lines as a run without it`)) continue;
  let errors = 0, warnings = 0, summary = null;
  editor.forEach((line, i) => {
    const m = regexp.exec(line);
    const s = /^Errs (\d+), Warns (\d+)\./.exec(line);
    if (s) summary = [Number(s[1]), Number(s[2])];
    if (line === plain[i]) {
      checks.ok(!m, `${given}: the console line ${JSON.stringify(line)} is no problem`);
      return;
    }
    if (!checks.ok(m, `${given}: the line ${JSON.stringify(line)} is a problem`)) return;
    matched++;
    const [, file, number, column, severity, message] = m;
    const p = /^(\d+) (.*)$/.exec(plain[i]) || [];
    checks.equal([file, number, message], [given, p[1], p[2]], `${given}: the path, line and text of ${JSON.stringify(line)}`);
    if (severity === 'error') errors++;
    if (severity === 'warning') warnings++;
    if (severity === 'note') notes++;
    if (column !== undefined) {
      columns++;
      checks.ok(severity === 'note' && message.endsWith(` at ${column}`), `${given}: a column only for the note of a control character: ${line}`);
    }
    if (/^Too many variables|^Line too long to translate/.test(message)) fatal += checks.equal(severity, 'error', `${given}: a fatal stop is an error`);
    if (file.includes('\\')) windows++;
  });
  if (summary) checks.equal([errors, warnings], summary, `${given}: the errors and warnings the summary counts`);
}
checks.ok(matched >= 35, `problems found (${matched})`);
checks.ok(notes >= 4 && columns >= 2, `notes found (${notes}, ${columns} with a column)`);
checks.ok(fatal === 2, `fatal stops found (${fatal})`);
checks.ok(windows === 2, `problems of a Windows path (${windows})`);
checks.done();
