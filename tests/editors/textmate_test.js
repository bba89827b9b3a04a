// The VS Code extension in editors/vscode: its TextMate grammar, run by VS Code's own tokenizer
// (vscode-textmate with the Oniguruma regular expressions of vscode-oniguruma), gives each place of
// probes.json its scope; its language configuration comments with "//" and folds BEGIN, CASE and REPEAT.
//
//   node textmate_test.js SOURCE_DIR NODE_MODULES_DIR
'use strict';
const fs = require('fs');
const path = require('path');

const [source, modules] = process.argv.slice(2).map((p) => path.resolve(p));
const vsctm = require(path.join(modules, 'vscode-textmate'));
const oniguruma = require(path.join(modules, 'vscode-oniguruma'));
const extension = path.join(source, 'editors/vscode');

// The innermost scope (punctuation aside) each kind of probe must have.
const SCOPES = {
  statement: ['keyword.control.korvo'],
  operator: ['keyword.operator.word.korvo'],
  type: ['storage.type.korvo'],
  constant: ['constant.language.korvo'],
  builtin: ['support.function.builtin.korvo'],
  published: ['variable.other.published.korvo'],
  'host-routine': ['support.function.host.korvo'],
  string: ['string.quoted.single.korvo'],
  'quote-escape': ['constant.character.escape.korvo'],
  'char-code': ['constant.character.code.korvo'],
  number: ['constant.numeric.integer.korvo'],
  'hex-number': ['constant.numeric.hex.korvo'],
  real: ['constant.numeric.float.korvo'],
  comment: ['comment.line.double-slash.korvo'],
  plain: ['variable.other.korvo', 'source.korvo'],
};

async function main() {
  const failures = [];
  let checked = 0;
  const manifest = JSON.parse(fs.readFileSync(path.join(extension, 'package.json'), 'utf8'));
  const grammarEntry = manifest.contributes.grammars.find((g) => g.language === 'korvo');
  const languageEntry = manifest.contributes.languages.find((l) => l.id === 'korvo');
  checked += 2;
  if (!languageEntry || !languageEntry.extensions.includes('.krv')) failures.push('package.json: no language korvo for .krv');
  if (!grammarEntry) {
    failures.push('package.json: no grammar for korvo');
    return report(failures, checked);
  }

  const wasm = fs.readFileSync(path.join(modules, 'vscode-oniguruma/release/onig.wasm')).buffer;
  const onigLib = oniguruma.loadWASM(wasm).then(() => ({
    createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
    createOnigString: (s) => new oniguruma.OnigString(s),
  }));
  const grammarPath = path.join(extension, grammarEntry.path);
  const registry = new vsctm.Registry({
    onigLib,
    loadGrammar: async (scopeName) =>
      scopeName === grammarEntry.scopeName ? vsctm.parseRawGrammar(fs.readFileSync(grammarPath, 'utf8'), grammarPath) : null,
  });
  const grammar = await registry.loadGrammar(grammarEntry.scopeName);

  // Every line of a file tokenized in order, as the editor does.
  const tokenized = new Map();
  const tokensOf = (file) => {
    if (!tokenized.has(file)) {
      let stack = vsctm.INITIAL;
      const lines = fs.readFileSync(path.join(source, file), 'utf8').split('\n').map((text) => {
        const result = grammar.tokenizeLine(text, stack);
        stack = result.ruleStack;
        return { text, tokens: result.tokens };
      });
      tokenized.set(file, lines);
    }
    return tokenized.get(file);
  };

  const { probes } = JSON.parse(fs.readFileSync(path.join(source, 'tests/editors/probes.json'), 'utf8'));
  for (const probe of probes) {
    checked += 1;
    const line = tokensOf(probe.file)[probe.line - 1];
    const at = line.text.indexOf(probe.text);
    const where = `${probe.file}:${probe.line} '${probe.text}'+${probe.at || 0}`;
    if (at < 0) {
      failures.push(`${where}: text not on the line`);
      continue;
    }
    const column = at + (probe.at || 0);
    const token = line.tokens.find((t) => t.startIndex <= column && column < t.endIndex);
    const scopes = token ? token.scopes.filter((s) => !s.startsWith('punctuation.')) : [];
    const innermost = scopes[scopes.length - 1];
    if (!SCOPES[probe.kind].includes(innermost)) {
      failures.push(`${where}: ${innermost} (${scopes.join(' ')}), expected ${SCOPES[probe.kind].join(' or ')} (${probe.kind})`);
    }
  }

  // The language configuration: "//" comments, and folds from BEGIN, CASE and REPEAT to END or UNTIL.
  const configuration = JSON.parse(fs.readFileSync(path.join(extension, languageEntry.configuration), 'utf8'));
  checked += 3;
  if (configuration.comments.lineComment !== '//') failures.push(`lineComment is ${configuration.comments.lineComment}`);
  const start = new RegExp(configuration.folding.markers.start);
  const end = new RegExp(configuration.folding.markers.end);
  const sample = fs.readFileSync(path.join(source, 'tests/editors/sample.krv'), 'utf8').split('\n');
  const lines = (re) => sample.flatMap((text, i) => (re.test(text) ? [i + 1] : [])).join(',');
  if (lines(start) !== '6,10,15') failures.push(`folds start on lines ${lines(start)} of sample.krv, expected 6,10,15`);
  if (lines(end) !== '14,17,20') failures.push(`folds end on lines ${lines(end)} of sample.krv, expected 14,17,20`);
  return report(failures, checked);
}

function report(failures, checked) {
  for (const failure of failures) console.log(`FAIL ${failure}`);
  console.log(`textmate: ${checked - failures.length} passed, ${failures.length} failed`);
  return failures.length || checked === 0 ? 1 : 0;
}

main().then((code) => process.exit(code), (error) => {
  console.log(`FAIL ${error.stack}`);
  process.exit(1);
});
