// Does not compile.
let = ;
