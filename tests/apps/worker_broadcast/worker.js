// A worker's two channels of one name record what they hear; messages
// from its page ask for the record, a post, or the channel's errors.
const label = self.name;
const heard = [];
// Without the class every answer says so, rather than never coming.
if (typeof BroadcastChannel !== 'function') {
  onmessage = () => postMessage('no BroadcastChannel');
  throw new Error('no BroadcastChannel');
}
const first = new BroadcastChannel('news');
first.onmessage = (event) => heard.push([label, event.data, event.origin,
  event instanceof MessageEvent]);
const second = new BroadcastChannel('news');
second.addEventListener('message', (event) => heard.push([`${label} second`,
  event.data]));
onmessage = ({ data }) => {
  if (data.op === 'heard') {
    postMessage(heard.splice(0));
  } else if (data.op === 'post') {
    first.postMessage(data.message);
    postMessage('posted');
  } else if (data.op === 'errors') {
    const attempt = (fn) => {
      try { fn(); return 'no error'; } catch (error) { return error.name; }
    };
    const closed = new BroadcastChannel('news');
    closed.close();
    postMessage([attempt(() => closed.postMessage(1)),
      attempt(() => first.postMessage(() => {})),
      attempt(() => new BroadcastChannel()), first.name,
      Object.prototype.toString.call(first)]);
  }
};
