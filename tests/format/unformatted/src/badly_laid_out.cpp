// Returns the constant 42, written with irregular spacing on a single line.
int  answer( ) {return 42;}
