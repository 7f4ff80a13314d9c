declare module "virtual:vx-tokens" {
  const tokensCss: string;
  export default tokensCss;
}
