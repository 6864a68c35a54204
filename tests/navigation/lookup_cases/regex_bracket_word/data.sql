select foo[1] from t;
