<?php
$cart = new Cart();
$cart->addItem(3);
echo $cart->total;
