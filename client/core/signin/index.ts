export {
  createSealedBoxFactory,
  SIGNIN_INFO_LABEL,
  type SealedBox,
  type SealedBoxFactory,
} from "./sealedBox";
export { parseCallback, type CallbackParse } from "./callback";
export { cryptoRandom, randomState, type RandomSource } from "./randomState";
export {
  createSignInFlow,
  SIGN_IN_PATH,
  SIGN_IN_TTL_MS,
  type CallbackOutcome,
  type CodeOutcome,
  type SignInFlow,
  type SignInFlowDeps,
  type StartOutcome,
} from "./signInFlow";
export {
  createLaunchLinkGate,
  processLaunchLinks,
  type DeepLinkSource,
  type LaunchLinkGate,
} from "./launchLinks";
export { DemoMark } from "../ui/DemoMark";
export {
  PERSONAS,
  SignInScreen,
  type Persona,
  type SignInDeps,
  type SignInScreenProps,
} from "./SignInScreen";
export {
  APPLY_PATH,
  WelcomeScreen,
  type WelcomeDeps,
  type WelcomeScreenProps,
} from "./WelcomeScreen";
