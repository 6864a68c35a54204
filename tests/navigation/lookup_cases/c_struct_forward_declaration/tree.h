/*
 * Declares tree_node, the tree_visit callback type and tree_walk; the forward declaration lets the
 * typedef name the struct first.
 */
#ifndef TREE_H
#define TREE_H

struct tree_node;

typedef int (*tree_visit)(struct tree_node *node, void *arg);

struct tree_node {
    int key;
    struct tree_node *left;
    struct tree_node *right;
};

int tree_walk(struct tree_node *root, tree_visit visit, void *arg);

#endif
