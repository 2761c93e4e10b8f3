// Writes `seal <file> <text>`'s text encrypted into the file, or prints
// `open <file>`'s decrypted text (or the Error's length), then quits.
const fs = require('fs');
const { app, safeStorage } = require('vireo');

const [command, file, text] = process.argv.slice(-3);
app.whenReady().then(() => {
  if (command === 'seal') {
    fs.writeFileSync(file, safeStorage.encryptString(text));
  } else {
    try {
      console.log(safeStorage.decryptString(fs.readFileSync(file)));
    } catch (e) {
      console.log(`error ${e.message.length}`);
    }
  }
  app.quit();
});
