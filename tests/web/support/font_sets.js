// Font sets for the browser: fontconfig configurations written into a
// folder of the test's own, which the browser reads through FONTCONFIG_FILE.

'use strict';

const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const xml = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

// The font files fontconfig knows that have any of `characters`.
function fontFilesWith(characters) {
  const files = new Set();
  for (const character of characters) {
    const listed = execFileSync('fc-list', [`:charset=${character.codePointAt(0).toString(16)}`, 'file'],
      {encoding: 'utf8'});
    for (const line of listed.split('\n')) {
      const file = line.replace(/:\s*$/, '');
      if (file !== '') files.add(file);
    }
  }
  return [...files];
}

// The fonts in effect (FONTCONFIG_FILE's, else the machine's) without every
// one that has any of `characters`, as a configuration in `folder`. Returns
// the environment that selects it and the fonts it leaves out.
function fontsWithout(characters, folder) {
  const rejected = fontFilesWith(characters);
  const file = path.join(folder, 'fonts.conf');
  fs.writeFileSync(file, `<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">${xml(process.env.FONTCONFIG_FILE || '/etc/fonts/fonts.conf')}</include>
  <cachedir>${xml(path.join(folder, 'cache'))}</cachedir>
  <selectfont><rejectfont>${rejected.map((font) => `<glob>${xml(font)}</glob>`).join('')}</rejectfont></selectfont>
</fontconfig>
`);
  return {env: {FONTCONFIG_FILE: file}, rejected};
}

module.exports = {fontsWithout};
