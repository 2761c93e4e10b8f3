var firstLoaded = true;
trace.push('first.js');
trace.push(`current script: ${document.currentScript.getAttribute('src')}`);
