/*
 * Writes one fixed sequence of texts to the console, with the two parenthesis counts as the only
 * part that varies from call to call.
 */
#include "editor/palette.h"

void showPalette(Console& console, int open, int close) {
  console.writeText("\n\t\tMen\x97 inserimento\n\n");
  console.writeText("  Attenzione alle parentesi.  Aperte: ");
  console.writeInt(open);
  console.writeText(" Chiuse: ");
  console.writeInt(close);
  console.writeText("\n");
  console.writeText(
      "  Per specificare la priorit\x85 di esecuzione delle operazioni\n"
      "  inserire i parametri di esse tra parentesi Es y=2+(2*3)\n");
  console.writeText("  Nelle funzioni sen,cos,tan i valori sono in radianti.\n");
  console.writeText("  Fare particolare attenzione all'inserimento della variabile x e\n");
  console.writeText("  delle operazioni ad essa associate. Specificarne la priorit\x85 usando\n");
  console.writeText("  le parentesi in modo idoneo\n");
  // The numbers are the element codes that writeElement takes, so this table and its kElementText
  // must change together; for example 10 is the digit 0, and 17, shown as 'sen', writes "sen(".
  console.writeText(
      "\n\n\t1) '1'   7) '7'   13) '-'    19) 'tan'\n"
      "\t2) '2'   8) '8'   14) '*'    20) 'rad'\n"
      "\t3) '3'   9) '9'   15) '/'    21) '('\n"
      "\t4) '4'  10) '0'   16) '^'    22) ')'\n"
      "\t5) '5'  11) 'x'   17) 'sen'  23) 'ln'\n"
      "\t6) '6'  12) '+'   18) 'cos'  24) 'Termina'\n\n\n");
  console.writeText("\n\n\t f(x)= ");
}
