/* Cursor position and window size, from the window's own fields. */
#define getyx(win,y,x)		(y = getcury(win), x = getcurx(win))
/* Assigns through y and x, so both arguments must be lvalues. */
#define getbegyx(win,y,x)	(y = getbegy(win), x = getbegx(win))
#define getmaxyx(win,y,x)	(y = getmaxy(win), x = getmaxx(win))

#define getcurx(win)		((win) ? (win)->_curx : ERR)
#define getcury(win)		((win) ? (win)->_cury : ERR)
#define getbegx(win)		((win) ? (win)->_begx : ERR)
#define getbegy(win)		((win) ? (win)->_begy : ERR)
/* The stored maximum is the last index, so adding one gives the size; a null window gives ERR. */
#define getmaxx(win)		((win) ? ((win)->_maxx + 1) : ERR)
#define getmaxy(win)		((win) ? ((win)->_maxy + 1) : ERR)
