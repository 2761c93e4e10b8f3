// The 10,000-word text both checkers read: common words with about one in
// eight misspelled, in a fixed pseudo-random order.
const kWords = 10000;
const correct = ('the of and to in is was that for it with as his on be at by ' +
  'this had not are but from or have an they which one you were her all she ' +
  'there would their we him been has when who will more no if out so said ' +
  'what up its about into than them can only other new some could time ' +
  'these two may then do first any my now such like our over man me even ' +
  'most made after also did many before must through back years where much ' +
  'your way well down should because each just those people how too little ' +
  'state good very make world still own see men work long get here between ' +
  'both life being under never day same another know while last might us ' +
  'great old year off come since against go came right used take three ' +
  'himself few house use during without again place around however home ' +
  'small found thought went say part once general high upon school every ' +
  'does got united left number course war until always away something fact ' +
  'though water less public put think almost hand enough far took head yet ' +
  'government system better set told nothing night end why called').split(' ');
const misspelled = ('teh recieve seperate definately occured untill wich ' +
  'becuase goverment accomodate tommorow beleive adress begining neccessary ' +
  'writting enviroment existance foriegn grammer').split(' ');

function text() {
  let seed = 53;
  const next = () => {
    seed ^= seed << 13;
    seed ^= seed >>> 17;
    seed ^= seed << 5;
    return seed >>> 0;
  };
  const words = [];
  for (let i = 0; i < kWords; i++) {
    const list = next() % 8 === 0 ? misspelled : correct;
    words.push(list[next() % list.length]);
  }
  return words.join(' ');
}

module.exports = { text };
