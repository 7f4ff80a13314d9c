export { AppFrame, type AppFrameProps } from "./AppFrame";
export { MembershipChoice, type MembershipChoiceProps } from "./MembershipChoice";
export {
  MemberProvider,
  useMember,
  useOptionalMember,
  hasCapability,
  canAuthor,
  type Member,
  type Role,
} from "./member";
export {
  HOME,
  sameRoute,
  outsideRoute,
  type Route,
  type RouteParamValue,
  type Navigate,
  type KnownRoute,
  type RouteName,
  type RouteParams,
} from "./routes";
export {
  defineRoute,
  routeTo,
  paramsOf,
  resolveRoute,
  parentRoute,
  entryRouteOf,
  NO_ROUTES,
  type ParamSpec,
  type ParamsOf,
  type RouteDescriptor,
  type RouteMapOf,
  type RouteRegistry,
} from "./registry";
export { lazyScreens } from "./lazyScreens";
export { commandsFor, roleCommands, NAV_GROUPS, type Command, type NavGroup } from "./commands";
export { useFrame, useOptionalFrame, useNavigate } from "./frameContext";
export { OfflineBanner, WithOfflineBanner } from "./OfflineBanner";
export { useOnline } from "../ui/useOnline";
export { DemoMark } from "../ui/DemoMark";
export { BrandHeader, SchoolBrand, useSchoolBrand, type BrandForm } from "./schoolBrand";
export { SIDEBAR_KEY, readSidebarForm, storeSidebarForm } from "./preferences";
export { applyTitlebarRule } from "./titlebar";
export {
  RoutePlaceholder,
  type ScreenProps,
  type ScreenPropsOf,
  type ScreenTable,
} from "./RouteScreen";
export type { FrameDeps } from "./deps";
