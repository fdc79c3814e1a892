/* Licence
   of the file
*/
package user
