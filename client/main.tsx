import "./styles/index.css";
import { bootstrap } from "./core/boot/bootstrap";

bootstrap();
