package consts
