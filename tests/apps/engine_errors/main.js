// The engine-level helpers that stop or refuse, in an application and in
// script-runtime mode alike. The last argument picks the helper.
const utilities = process._linkedBinding('script_utilities');

function quit() {
  if (process.type === 'browser') {
    require('vireo').app.quit();
  }
}

const last = process.argv[process.argv.length - 1];
if (last === 'gc') {
  try {
    utilities.requestGarbageCollectionForTesting();
    console.log('collected');
  } catch (error) {
    console.log(`${error.constructor.name}: ${error.message}`);
  }
  quit();
} else if (last === 'fatal') {
  console.log('before the fatal error');
  utilities.triggerFatalErrorForTesting();
}
