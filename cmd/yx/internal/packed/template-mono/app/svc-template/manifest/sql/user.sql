CREATE TABLE `user` (
    `id`        int unsigned NOT NULL AUTO_INCREMENT COMMENT 'user id',
    `passport`  varchar(45)  NOT NULL COMMENT 'login name',
    `password`  varchar(45)  NOT NULL COMMENT 'password hash',
    `nickname`  varchar(45)  NOT NULL COMMENT 'nickname',
    `create_at` datetime     DEFAULT NULL COMMENT 'created at',
    `update_at` datetime     DEFAULT NULL COMMENT 'updated at',
    PRIMARY KEY (`id`),
    UNIQUE KEY `uni_user_passport` (`passport`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
