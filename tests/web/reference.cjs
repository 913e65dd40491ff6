// The scenarios' table and what the native program wrote for each scenario.
'use strict';
const fs = require('fs');
const path = require('path');

// [{name, actions: [{control, value, together}]}] from the text of scenarios.txt.
function parseScenarios(text) {
  const scenarios = [];
  for (const line of text.split('\n')) {
    if (line === '' || line.startsWith('#')) continue;
    const name = /^\[(.*)\]$/.exec(line);
    if (name) {
      scenarios.push({name: name[1], actions: []});
      continue;
    }
    const together = line.startsWith('+');
    const body = together ? line.slice(1) : line;
    const blank = body.indexOf(' ');
    const control = blank < 0 ? body : body.slice(0, blank);
    const value = blank < 0 ? '' : body.slice(blank + 1);
    scenarios[scenarios.length - 1].actions.push({control, value, together});
  }
  return scenarios;
}

// {Pic1, Pic2: 264 x 264 x 3 bytes, messages: [text]} for the scenario.
function read(dir, scenario) {
  const base = path.join(dir, scenario.name.replace(/[^0-9A-Za-zА-Яа-яЁё]+/g, '_'));
  return {
    Pic1: fs.readFileSync(base + '.Pic1.rgb'),
    Pic2: fs.readFileSync(base + '.Pic2.rgb'),
    messages: JSON.parse(fs.readFileSync(base + '.messages.json', 'utf8')),
  };
}

module.exports = {parseScenarios, read};
