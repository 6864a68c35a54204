/*
 * Starts curses, reads the standard screen's row count, and exits 0 when it is positive.
 */
#include <curses.h>

int main(void)
{
    initscr();
    int rows = getmaxy(stdscr);
    endwin();
    return rows > 0 ? 0 : 1;
}
