/*
 * Walks a tree in order (left, node, right), stopping at and returning the first nonzero visit
 * result; an empty tree gives 0.
 */
#include "tree.h"

int
tree_walk(struct tree_node *root, tree_visit visit, void *arg)
{
    int stop;

    if (root == NULL)
        return 0;
    stop = tree_walk(root->left, visit, arg);
    if (stop == 0)
        stop = visit(root, arg);
    if (stop == 0)
        stop = tree_walk(root->right, visit, arg);
    return stop;
}
